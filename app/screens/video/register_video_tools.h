#pragma once

// Puts every video tool's page into the screen registry under its screen id and its summary
// into the outputs page's registry. Called once by the program's entry.
void registerVideoTools();
