#pragma once

// Where the Windows fonts the layouts name are missing, makes their names other names of
// metric-compatible or narrower fonts, so the fixed-size labels keep their texts whole.
void aliasMissingWindowsFonts();
