/*
 * Declares the help pane as a 130 by 196 child with no controls.
 */
#include "res/Resource.h"
#include "res/dialogs/DialogTemplates.h"
#include "res/dialogs/TemplateStyles.h"

const DialogTemplate kDialogHelpPane = {IDD_HELP_PANE, 130, 196, kChildDialog, "", {}};
