#pragma once

// Makes the UI kit the application's: its style for the toolkit's own widgets, and its busy card
// and toasts as the feedback of every state holder made without one. Called once by the App's
// entry (and by the test main) while the application object exists; later calls do nothing new.
void installUiKit();
