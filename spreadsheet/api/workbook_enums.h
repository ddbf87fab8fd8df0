#pragma once
// Enumerations of the workbook API. They are declared with the library's
// other enumerations, so that value records (ranges) can use them too.

#include "spreadsheet/core/core_enums.h"
