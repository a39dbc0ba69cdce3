#pragma once
// The notifications of the watched file manager's copies, each bringing it to the front
// when clicked.

#include <string>

#include "app/CopyWindows.h"

// The progress interval in seconds: the setting's low 32 bits as a signed number.
double progressInterval();
void postCopyNotification(const char* name, const std::string& description);
// "NN%\n<status text>" of what was last read of the job.
void postCopyProgress(const CopyJob& job);
// A copy that went with its file manager.
void postCopyCutShort();
void postCopyCancelled();
void postCopyComplete();
