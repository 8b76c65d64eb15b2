#include "infowindows.h"

void showTutorialWindow() {}
void showHelpWindow() {}
void showAuthorWindow() {}
