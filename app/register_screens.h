#pragma once

// Fills the screen, editor and summary registries with every page of the program. The
// program's entry calls it once before the first window is built (the tests' main too).
void registerScreens();
