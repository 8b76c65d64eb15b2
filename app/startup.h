#pragma once

// The program's title and icon, which every window and message box shows.
void setUpApplication();
