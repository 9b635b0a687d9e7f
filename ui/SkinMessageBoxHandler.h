#pragma once
// Routes AfxMessageBox (the core's way to talk to the user) to the skinned message box.

// Called once at start-up, after the application object exists.
void InstallSkinMessageBoxHandler();
