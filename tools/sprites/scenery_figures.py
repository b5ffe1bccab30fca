"""The slope's other figures: the wanderer, the dog and the snowboarder."""

from scenery_art import grid, flip, recolour, overlay


def sprites():
    return {}
