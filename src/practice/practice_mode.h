// Practice: Ukrainian words drawn by weight, English answers typed.
#pragma once

void ResetPracticeState();

void RunPractice();
