#pragma once
// The tab-1 form class MAIN_DRAW::Ui_MainWindow. Include this header (or
// tab1_condition_diagram/tab1_form.h) rather than "ui_MAIN_DRAW.h" itself: a direct include
// makes AUTOUIC of the including library compile the form a second time, without the
// translation option set here.
#include "ui_MAIN_DRAW.h"
