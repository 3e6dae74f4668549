// The about window over the main menu.
#pragma once

void ShowAbout();
