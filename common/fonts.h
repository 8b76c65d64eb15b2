#pragma once

// Maps the Windows fonts the layouts name onto metric-compatible or narrower
// fonts where they are missing, so the fixed-size labels keep their texts whole.
void installFontSubstitutes();
