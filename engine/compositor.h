#pragma once

// True on Wayland, and on X11 while a compositing manager owns its selection: translucent
// pixels of a window then blend with what lies beneath. Needs only the GUI application object,
// so code without views can ask it too.
bool compositorActive();
