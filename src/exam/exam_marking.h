// The mark of a completed test with its verdict, and the banner for a test
// given up.
#pragma once

void ShowTestResults();
void ShowShameBanner();
