// State and operations of the desktop shell that the rest of the shell shares.
#pragma once

// Shows the internal-check box; set by the shell once the windows exist.
extern void (*check_report_handler)(const char *source, unsigned line);
