/*
 * Holds the out-of-line destructor that lets handlers be destroyed through the base.
 */
#include "utils/error_catcher/error_handler.h"

ErrorHandler::~ErrorHandler() = default;
