#pragma once

// The three modal windows of the "Даведка" menu. Each call makes a fresh window
// that belongs to the application, and returns once the user has closed it.
void showTutorialWindow();
void showHelpWindow();
void showAuthorWindow();
