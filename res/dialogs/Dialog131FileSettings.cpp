#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

const DialogTemplate kDialogFileSettings = {IDD_FILE_SETTINGS, 159, 390, kChildDialog, "", {}};
