#pragma once

// The three modal windows of the "Даведка" menu; each call makes a fresh window.
void showTutorialWindow();
void showHelpWindow();
void showAuthorWindow();
