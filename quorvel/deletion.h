// Deleting the oldest file: the next one from the batch, checked again just before it goes
// (the same file under its name, with the same modification time, not open through the mount,
// still beneath the root on the root's own mount), and one log line for each file deleted.
#pragma once

#include <vector>

#include "walk.h"

struct qvl_state;

// Deletes the oldest file under the root that is not in tried; a file that cannot be deleted
// joins tried, so that one write, or one round of the reserve, meets it once. To be called
// with reclaim_lock held. 0 after a deletion, otherwise minus errno: ENOENT when nothing
// deletable is left, the last deletion's error when every try failed, or the error of a walk
// that could not read the root.
int delete_oldest(std::vector<qvl_file_id> &tried);
int delete_oldest_in(qvl_state &state, std::vector<qvl_file_id> &tried);
