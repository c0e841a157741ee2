#pragma once

// Fills every seam the lower layers leave for the upper ones, once, before the first view: the
// settings store's database opener, the UI kit (style, default feedback), the root view's
// answers to the pages (AppShell) and every registry of pages, editors and summaries
// (registerScreens). The App's entry calls it, and so do the tests' main and the benchmarks.
void installAppComponents();
