#pragma once
// The tab-5 form class idrt_way_caltheoN::Ui_MainWindow. Include this header rather than
// "ui_idrt_way_caltheoN.h" itself: a direct include makes AUTOUIC of the including library
// compile the form a second time, without the translation option set for it here.
#include "ui_idrt_way_caltheoN.h"
