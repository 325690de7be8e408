/*
 * Defines the single process-wide state, built as at program start.
 */
#include "scenes/process_state.h"

ProcessState processState;
