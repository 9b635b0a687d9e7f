#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

const DialogTemplate kDialogQuickSteps = {IDD_QUICK_STEPS, 130, 126, kChildDialog, "", {}};
