/*
 * Gives the abstract messenger's virtual destructor its one out-of-line definition.
 */
#include "engine/engine_binary_messenger.h"

EngineBinaryMessenger::~EngineBinaryMessenger() = default;
