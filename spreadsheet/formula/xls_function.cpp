// The worksheet function table and the macro command table. The rows are
// data: index, name, argument counts, volatility, result class, argument
// classes and a set of marks (see RowFlags). Records are built once, on
// first use, into a name map that owns them and two index arrays that
// borrow them; placeholders for unknown indexes live in their own map
// under a mutex.

#include "spreadsheet/formula/xls_function.h"


#include <array>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "spreadsheet/core/messages.h"
#include "spreadsheet/core/string_format.h"
#include "spreadsheet/core/string_ops.h"

namespace dedodiv {

namespace {

enum RowFlags : uint8_t {
  DoesNotAlterArray = 1,
  NotAvailable = 2,
  FutureXls = 4,
  FutureXlsx = 8,
  Xlws = 16,
};

struct TFunctionRow {
  int32_t Index;
  const char16_t* Name;
  int32_t MinArgs;
  int32_t MaxArgs;
  bool Volatile;
  TFmReturnType ReturnType;
  const char16_t* Params;
  uint8_t Flags;
};

constexpr TFunctionRow FunctionRows[] = {
    {0, u"COUNT", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {1, u"IF", 2, 3, false, TFmReturnType::Ref, u"VRR", 0},
    {2, u"ISNA", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {3, u"ISERROR", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {4, u"SUM", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {5, u"AVERAGE", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {6, u"MIN", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {7, u"MAX", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {8, u"ROW", 0, 1, false, TFmReturnType::Value, u"R", 0},
    {9, u"COLUMN", 0, 1, false, TFmReturnType::Value, u"R", 0},
    {10, u"NA", 0, 0, false, TFmReturnType::Value, u"-", 0},
    {11, u"NPV", 2, 255, false, TFmReturnType::Value, u"VR", 0},
    {12, u"STDEV", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {13, u"DOLLAR", 1, 2, false, TFmReturnType::Value, u"VV", 0},
    {14, u"FIXED", 1, 3, false, TFmReturnType::Value, u"VVV", 0},
    {15, u"SIN", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {16, u"COS", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {17, u"TAN", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {18, u"ATAN", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {19, u"PI", 0, 0, false, TFmReturnType::Value, u"-", 0},
    {20, u"SQRT", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {21, u"EXP", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {22, u"LN", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {23, u"LOG10", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {24, u"ABS", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {25, u"INT", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {26, u"SIGN", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {27, u"ROUND", 2, 2, false, TFmReturnType::Value, u"VV", 0},
    {28, u"LOOKUP", 2, 3, false, TFmReturnType::Value, u"VRR", 0},
    {29, u"INDEX", 2, 4, false, TFmReturnType::Ref, u"RVVV", 0},
    {30, u"REPT", 2, 2, false, TFmReturnType::Value, u"VV", 0},
    {31, u"MID", 3, 3, false, TFmReturnType::Value, u"VVV", 0},
    {32, u"LEN", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {33, u"VALUE", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {34, u"TRUE", 0, 0, false, TFmReturnType::Value, u"-", 0},
    {35, u"FALSE", 0, 0, false, TFmReturnType::Value, u"-", 0},
    {36, u"AND", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {37, u"OR", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {38, u"NOT", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {39, u"MOD", 2, 2, false, TFmReturnType::Value, u"VV", 0},
    {40, u"DCOUNT", 3, 3, false, TFmReturnType::Value, u"RRR", 0},
    {41, u"DSUM", 3, 3, false, TFmReturnType::Value, u"RRR", 0},
    {42, u"DAVERAGE", 3, 3, false, TFmReturnType::Value, u"RRR", 0},
    {43, u"DMIN", 3, 3, false, TFmReturnType::Value, u"RRR", 0},
    {44, u"DMAX", 3, 3, false, TFmReturnType::Value, u"RRR", 0},
    {45, u"DSTDEV", 3, 3, false, TFmReturnType::Value, u"RRR", 0},
    {46, u"VAR", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {47, u"DVAR", 3, 3, false, TFmReturnType::Value, u"RRR", 0},
    {48, u"TEXT", 2, 2, false, TFmReturnType::Value, u"VV", 0},
    {49, u"LINEST", 1, 4, false, TFmReturnType::Array, u"RRVV", 0},
    {50, u"TREND", 1, 4, false, TFmReturnType::Array, u"RRRV", 0},
    {51, u"LOGEST", 1, 4, false, TFmReturnType::Array, u"RRVV", 0},
    {52, u"GROWTH", 1, 4, false, TFmReturnType::Array, u"RRRV", 0},
    {53, u"GOTO", 1, 1, false, TFmReturnType::Value, u"R", 2},
    {54, u"HALT", 0, 1, false, TFmReturnType::Value, u"V", 2},
    {55, u"RETURN", 0, 1, false, TFmReturnType::Value, u"V", 2},
    {56, u"PV", 3, 5, false, TFmReturnType::Value, u"VVVVV", 0},
    {57, u"FV", 3, 5, false, TFmReturnType::Value, u"VVVVV", 0},
    {58, u"NPER", 3, 5, false, TFmReturnType::Value, u"VVVVV", 0},
    {59, u"PMT", 3, 5, false, TFmReturnType::Value, u"VVVVV", 0},
    {60, u"RATE", 3, 6, false, TFmReturnType::Value, u"VVVVVV", 0},
    {61, u"MIRR", 3, 3, false, TFmReturnType::Value, u"RVV", 0},
    {62, u"IRR", 1, 2, false, TFmReturnType::Value, u"RV", 0},
    {63, u"RAND", 0, 0, true, TFmReturnType::Value, u"-", 0},
    {64, u"MATCH", 2, 3, false, TFmReturnType::Value, u"VRR", 0},
    {65, u"DATE", 3, 3, false, TFmReturnType::Value, u"VVV", 0},
    {66, u"TIME", 3, 3, false, TFmReturnType::Value, u"VVV", 0},
    {67, u"DAY", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {68, u"MONTH", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {69, u"YEAR", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {70, u"WEEKDAY", 1, 2, false, TFmReturnType::Value, u"VV", 0},
    {71, u"HOUR", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {72, u"MINUTE", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {73, u"SECOND", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {74, u"NOW", 0, 0, true, TFmReturnType::Value, u"-", 0},
    {75, u"AREAS", 1, 1, false, TFmReturnType::Value, u"R", 0},
    {76, u"ROWS", 1, 1, false, TFmReturnType::Value, u"R", 0},
    {77, u"COLUMNS", 1, 1, false, TFmReturnType::Value, u"R", 0},
    {78, u"OFFSET", 3, 5, true, TFmReturnType::Ref, u"RVVVV", 0},
    {79, u"ABSREF", 2, 2, false, TFmReturnType::Ref, u"RVV", 2},
    {80, u"RELREF", 2, 2, false, TFmReturnType::Ref, u"RVV", 2},
    {81, u"ARGUMENT", 1, 3, false, TFmReturnType::Ref, u"V", 2},
    {82, u"SEARCH", 2, 3, false, TFmReturnType::Value, u"VVV", 0},
    {83, u"TRANSPOSE", 1, 1, false, TFmReturnType::Array, u"A", 0},
    {84, u"ERROR", 0, 2, false, TFmReturnType::Value, u"V", 2},
    {85, u"STEP", 0, 0, false, TFmReturnType::Value, u"V", 2},
    {86, u"TYPE", 1, 1, false, TFmReturnType::Value, u"V", 1},
    {87, u"ECHO", 0, 1, false, TFmReturnType::Value, u"V", 3},
    {88, u"SET.NAME", 1, 2, false, TFmReturnType::Value, u"VR", 3},
    {89, u"CALLER", 0, 0, false, TFmReturnType::Value, u"V", 3},
    {90, u"DEREF", 1, 1, false, TFmReturnType::Value, u"R", 3},
    {91, u"WINDOWS", 0, 2, false, TFmReturnType::Value, u"VV", 3},
    {92, u"SERIES", 4, 5, false, TFmReturnType::Value, u"V", 3},
    {93, u"DOCUMENTS", 0, 2, false, TFmReturnType::Value, u"VV", 3},
    {94, u"ACTIVE.CELL", 0, 0, false, TFmReturnType::Value, u"V", 3},
    {95, u"SELECTION", 0, 0, false, TFmReturnType::Value, u"V", 3},
    {96, u"RESULT", 0, 1, false, TFmReturnType::Value, u"V", 3},
    {97, u"ATAN2", 2, 2, false, TFmReturnType::Value, u"VV", 0},
    {98, u"ASIN", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {99, u"ACOS", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {100, u"CHOOSE", 2, 255, false, TFmReturnType::Ref, u"VR", 0},
    {101, u"HLOOKUP", 3, 4, false, TFmReturnType::Value, u"VRRV", 0},
    {102, u"VLOOKUP", 3, 4, false, TFmReturnType::Value, u"VRRV", 0},
    {105, u"ISREF", 1, 1, false, TFmReturnType::Value, u"R", 0},
    {106, u"GET.FORMULA", 1, 1, false, TFmReturnType::Value, u"V", 2},
    {107, u"GET.NAME", 1, 2, false, TFmReturnType::Value, u"V", 2},
    {108, u"SET.VALUE", 2, 2, false, TFmReturnType::Value, u"RV", 2},
    {109, u"LOG", 1, 2, false, TFmReturnType::Value, u"VV", 0},
    {111, u"CHAR", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {112, u"LOWER", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {113, u"UPPER", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {114, u"PROPER", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {115, u"LEFT", 1, 2, false, TFmReturnType::Value, u"VV", 0},
    {116, u"RIGHT", 1, 2, false, TFmReturnType::Value, u"VV", 0},
    {117, u"EXACT", 2, 2, false, TFmReturnType::Value, u"VV", 0},
    {118, u"TRIM", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {119, u"REPLACE", 4, 4, false, TFmReturnType::Value, u"VVVV", 0},
    {120, u"SUBSTITUTE", 3, 4, false, TFmReturnType::Value, u"VVVV", 0},
    {121, u"CODE", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {124, u"FIND", 2, 3, false, TFmReturnType::Value, u"VVV", 0},
    {125, u"CELL", 1, 2, true, TFmReturnType::Value, u"VR", 0},
    {126, u"ISERR", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {127, u"ISTEXT", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {128, u"ISNUMBER", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {129, u"ISBLANK", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {130, u"T", 1, 1, false, TFmReturnType::Value, u"R", 0},
    {131, u"N", 1, 1, false, TFmReturnType::Value, u"R", 0},
    {140, u"DATEVALUE", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {141, u"TIMEVALUE", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {142, u"SLN", 3, 3, false, TFmReturnType::Value, u"VVV", 0},
    {143, u"SYD", 4, 4, false, TFmReturnType::Value, u"VVVV", 0},
    {144, u"DDB", 4, 5, false, TFmReturnType::Value, u"VVVVV", 0},
    {148, u"INDIRECT", 1, 2, true, TFmReturnType::Ref, u"VV", 0},
    {149, u"REGISTER", 1, 32, false, TFmReturnType::Value, u"V", 3},
    {150, u"CALL", 1, 32, false, TFmReturnType::Value, u"V", 3},
    {151, u"ADD.BAR", 0, 1, false, TFmReturnType::Value, u"V", 3},
    {152, u"ADD.MENU", 2, 4, false, TFmReturnType::Value, u"V", 3},
    {153, u"ADD.COMMAND", 3, 5, false, TFmReturnType::Value, u"V", 3},
    {154, u"ENABLE.COMMAND", 4, 5, false, TFmReturnType::Value, u"V", 3},
    {155, u"CHECK.COMMAND", 4, 5, false, TFmReturnType::Value, u"V", 3},
    {156, u"RENAME.COMMAND", 4, 5, false, TFmReturnType::Value, u"V", 3},
    {157, u"SHOW.BAR", 0, 1, false, TFmReturnType::Value, u"V", 3},
    {158, u"DELETE.MENU", 2, 3, false, TFmReturnType::Value, u"V", 3},
    {159, u"DELETE.COMMAND", 3, 4, false, TFmReturnType::Value, u"V", 3},
    {160, u"GET.CHART.ITEM", 1, 3, false, TFmReturnType::Value, u"V", 3},
    {161, u"DIALOG.BOX", 1, 1, false, TFmReturnType::Value, u"V", 3},
    {162, u"CLEAN", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {163, u"MDETERM", 1, 1, false, TFmReturnType::Value, u"A", 0},
    {164, u"MINVERSE", 1, 1, false, TFmReturnType::Array, u"A", 0},
    {165, u"MMULT", 2, 2, false, TFmReturnType::Array, u"AA", 0},
    {167, u"IPMT", 4, 6, false, TFmReturnType::Value, u"VVVVVV", 0},
    {168, u"PPMT", 4, 6, false, TFmReturnType::Value, u"VVVVVV", 0},
    {169, u"COUNTA", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {170, u"CANCEL.KEY", 1, 2, true, TFmReturnType::Value, u"V", 2},
    {171, u"FOR", 3, 4, true, TFmReturnType::Value, u"V", 2},
    {172, u"WHILE", 1, 1, true, TFmReturnType::Value, u"V", 2},
    {173, u"BREAK", 0, 0, true, TFmReturnType::Value, u"V", 2},
    {174, u"NEXT", 0, 0, true, TFmReturnType::Value, u"V", 2},
    {175, u"INITIATE", 2, 2, true, TFmReturnType::Value, u"V", 2},
    {176, u"REQUEST", 2, 2, true, TFmReturnType::Value, u"V", 2},
    {177, u"POKE", 3, 3, true, TFmReturnType::Value, u"V", 2},
    {178, u"EXECUTE", 2, 2, true, TFmReturnType::Value, u"V", 2},
    {179, u"TERMINATE", 1, 1, true, TFmReturnType::Value, u"V", 2},
    {180, u"RESTART", 0, 1, true, TFmReturnType::Value, u"V", 2},
    {181, u"HELP", 0, 1, true, TFmReturnType::Value, u"V", 2},
    {182, u"GET.BAR", 0, 4, true, TFmReturnType::Value, u"V", 2},
    {183, u"PRODUCT", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {184, u"FACT", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {185, u"GET.CELL", 1, 2, true, TFmReturnType::Value, u"VR", 2},
    {186, u"GET.WORKSPACE", 1, 1, true, TFmReturnType::Value, u"V", 2},
    {187, u"GET.WINDOW", 1, 2, true, TFmReturnType::Value, u"VV", 2},
    {188, u"GET.DOCUMENT", 1, 2, true, TFmReturnType::Value, u"VV", 2},
    {189, u"DPRODUCT", 3, 3, false, TFmReturnType::Value, u"RRR", 0},
    {190, u"ISNONTEXT", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {191, u"GET.NOTE", 0, 3, false, TFmReturnType::Value, u"V", 2},
    {192, u"NOTE", 0, 4, false, TFmReturnType::Value, u"V", 2},
    {193, u"STDEVP", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {194, u"VARP", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {195, u"DSTDEVP", 3, 3, false, TFmReturnType::Value, u"RRR", 0},
    {196, u"DVARP", 3, 3, false, TFmReturnType::Value, u"RRR", 0},
    {197, u"TRUNC", 1, 2, false, TFmReturnType::Value, u"VV", 0},
    {198, u"ISLOGICAL", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {199, u"DCOUNTA", 3, 3, false, TFmReturnType::Value, u"RRR", 0},
    {200, u"DELETE.BAR", 1, 1, false, TFmReturnType::Value, u"V", 2},
    {201, u"UNREGISTER", 1, 1, false, TFmReturnType::Value, u"V", 2},
    {204, u"USDOLLAR", 1, 2, false, TFmReturnType::Value, u"VV", 0},
    {205, u"FINDB", 2, 3, false, TFmReturnType::Value, u"VVV", 0},
    {206, u"SEARCHB", 2, 3, false, TFmReturnType::Value, u"VVV", 0},
    {207, u"REPLACEB", 4, 4, false, TFmReturnType::Value, u"VVVV", 0},
    {208, u"LEFTB", 1, 2, false, TFmReturnType::Value, u"VV", 0},
    {209, u"RIGHTB", 1, 2, false, TFmReturnType::Value, u"VV", 0},
    {210, u"MIDB", 3, 3, false, TFmReturnType::Value, u"VVV", 0},
    {211, u"LENB", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {212, u"ROUNDUP", 2, 2, false, TFmReturnType::Value, u"VV", 0},
    {213, u"ROUNDDOWN", 2, 2, false, TFmReturnType::Value, u"VV", 0},
    {214, u"ASC", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {215, u"DBSC", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {216, u"RANK", 2, 3, false, TFmReturnType::Value, u"VRV", 0},
    {219, u"ADDRESS", 2, 5, false, TFmReturnType::Value, u"VVVVV", 0},
    {220, u"DAYS360", 2, 3, false, TFmReturnType::Value, u"VVV", 0},
    {221, u"TODAY", 0, 0, true, TFmReturnType::Value, u"-", 0},
    {222, u"VDB", 5, 7, false, TFmReturnType::Value, u"VVVVVVV", 0},
    {223, u"ELSE", 0, 0, true, TFmReturnType::Value, u"-", 2},
    {224, u"ELSE.IF", 1, 1, true, TFmReturnType::Value, u"V", 2},
    {225, u"END.IF", 0, 0, true, TFmReturnType::Value, u"V", 2},
    {226, u"FOR.CELL", 1, 3, true, TFmReturnType::Value, u"V", 2},
    {227, u"MEDIAN", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {228, u"SUMPRODUCT", 1, 255, false, TFmReturnType::Value, u"A", 0},
    {229, u"SINH", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {230, u"COSH", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {231, u"TANH", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {232, u"ASINH", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {233, u"ACOSH", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {234, u"ATANH", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {235, u"DGET", 3, 3, false, TFmReturnType::Value, u"RRR", 0},
    {236, u"CREATE.OBJECT", 2, 11, false, TFmReturnType::Value, u"V", 2},
    {237, u"VOLATILE", 0, 1, false, TFmReturnType::Value, u"V", 2},
    {238, u"LAST.ERROR", 0, 0, false, TFmReturnType::Value, u"V", 2},
    {239, u"CUSTOM.UNDO", 0, 2, false, TFmReturnType::Value, u"V", 2},
    {240, u"CUSTOM.REPEAT", 0, 3, false, TFmReturnType::Value, u"V", 2},
    {241, u"FORMULA.CONVERT", 1, 5, false, TFmReturnType::Value, u"V", 2},
    {242, u"GET.LINK.INFO", 2, 4, false, TFmReturnType::Value, u"V", 2},
    {243, u"TEXT.BOX", 1, 4, false, TFmReturnType::Value, u"V", 2},
    {244, u"INFO", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {245, u"GROUP", 0, 0, false, TFmReturnType::Value, u"V", 2},
    {246, u"GET.OBJECT", 1, 5, false, TFmReturnType::Value, u"V", 2},
    {247, u"DB", 4, 5, false, TFmReturnType::Value, u"VVVVV", 0},
    {248, u"PAUSE", 0, 1, false, TFmReturnType::Value, u"V", 2},
    {251, u"RESUME", 0, 1, false, TFmReturnType::Value, u"V", 2},
    {252, u"FREQUENCY", 2, 2, false, TFmReturnType::Array, u"RR", 0},
    {253, u"ADD.TOOLBAR", 1, 2, false, TFmReturnType::Value, u"V", 2},
    {254, u"DELETE.TOOLBAR", 1, 1, false, TFmReturnType::Value, u"V", 2},
    {255, u"USER.DEFINED", 0, 255, false, TFmReturnType::Value, u"R", 2},
    {256, u"RESET.TOOLBAR", 0, 1, false, TFmReturnType::Value, u"V", 2},
    {257, u"EVALUATE", 1, 1, false, TFmReturnType::Value, u"V", 2},
    {258, u"GET.TOOLBAR", 1, 2, false, TFmReturnType::Value, u"V", 2},
    {259, u"GET.TOOL", 3, 3, false, TFmReturnType::Value, u"V", 2},
    {260, u"SPELLING.CHECK", 1, 3, false, TFmReturnType::Value, u"V", 2},
    {261, u"ERROR.TYPE", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {262, u"APP.TITLE", 0, 1, false, TFmReturnType::Value, u"V", 2},
    {263, u"WINDOW.TITLE", 0, 1, false, TFmReturnType::Value, u"V", 2},
    {264, u"SAVE.TOOLBAR", 0, 2, false, TFmReturnType::Value, u"V", 2},
    {265, u"ENABLE.TOOL", 2, 3, false, TFmReturnType::Value, u"V", 2},
    {266, u"PRESS.TOOL", 2, 3, false, TFmReturnType::Value, u"V", 2},
    {267, u"REGISTER.ID", 2, 3, false, TFmReturnType::Value, u"V", 2},
    {268, u"GET.WORKBOOK", 1, 2, false, TFmReturnType::Value, u"V", 2},
    {269, u"AVEDEV", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {270, u"BETADIST", 3, 5, false, TFmReturnType::Value, u"VVVVV", 0},
    {271, u"GAMMALN", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {272, u"BETAINV", 3, 5, false, TFmReturnType::Value, u"VVVVV", 0},
    {273, u"BINOMDIST", 4, 4, false, TFmReturnType::Value, u"VVVV", 0},
    {274, u"CHIDIST", 2, 2, false, TFmReturnType::Value, u"VV", 0},
    {275, u"CHIINV", 2, 2, false, TFmReturnType::Value, u"VV", 0},
    {276, u"COMBIN", 2, 2, false, TFmReturnType::Value, u"VV", 0},
    {277, u"CONFIDENCE", 3, 3, false, TFmReturnType::Value, u"VVV", 0},
    {278, u"CRITBINOM", 3, 3, false, TFmReturnType::Value, u"VVV", 0},
    {279, u"EVEN", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {280, u"EXPONDIST", 3, 3, false, TFmReturnType::Value, u"VVV", 0},
    {281, u"FDIST", 3, 3, false, TFmReturnType::Value, u"VVV", 0},
    {282, u"FINV", 3, 3, false, TFmReturnType::Value, u"VVV", 0},
    {283, u"FISHER", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {284, u"FISHERINV", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {285, u"FLOOR", 2, 2, false, TFmReturnType::Value, u"VV", 0},
    {286, u"GAMMADIST", 4, 4, false, TFmReturnType::Value, u"VVVV", 0},
    {287, u"GAMMAINV", 3, 3, false, TFmReturnType::Value, u"VVV", 0},
    {288, u"CEILING", 2, 2, false, TFmReturnType::Value, u"VV", 0},
    {289, u"HYPGEOMDIST", 4, 4, false, TFmReturnType::Value, u"VVVV", 0},
    {290, u"LOGNORMDIST", 3, 3, false, TFmReturnType::Value, u"VVV", 0},
    {291, u"LOGINV", 3, 3, false, TFmReturnType::Value, u"VVV", 0},
    {292, u"NEGBINOMDIST", 3, 3, false, TFmReturnType::Value, u"VVV", 0},
    {293, u"NORMDIST", 4, 4, false, TFmReturnType::Value, u"VVVV", 0},
    {294, u"NORMSDIST", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {295, u"NORMINV", 3, 3, false, TFmReturnType::Value, u"VVV", 0},
    {296, u"NORMSINV", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {297, u"STANDARDIZE", 3, 3, false, TFmReturnType::Value, u"VVV", 0},
    {298, u"ODD", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {299, u"PERMUT", 2, 2, false, TFmReturnType::Value, u"VV", 0},
    {300, u"POISSON", 3, 3, false, TFmReturnType::Value, u"VVV", 0},
    {301, u"TDIST", 3, 3, false, TFmReturnType::Value, u"VVV", 0},
    {302, u"WEIBULL", 4, 4, false, TFmReturnType::Value, u"VVVV", 0},
    {303, u"SUMXMY2", 2, 2, false, TFmReturnType::Value, u"AA", 0},
    {304, u"SUMX2MY2", 2, 2, false, TFmReturnType::Value, u"AA", 0},
    {305, u"SUMX2PY2", 2, 2, false, TFmReturnType::Value, u"AA", 0},
    {306, u"CHITEST", 2, 2, false, TFmReturnType::Value, u"AA", 0},
    {307, u"CORREL", 2, 2, false, TFmReturnType::Value, u"AA", 0},
    {308, u"COVAR", 2, 2, false, TFmReturnType::Value, u"AA", 0},
    {309, u"FORECAST", 3, 3, false, TFmReturnType::Value, u"VAA", 0},
    {310, u"FTEST", 2, 2, false, TFmReturnType::Value, u"AA", 0},
    {311, u"INTERCEPT", 2, 2, false, TFmReturnType::Value, u"AA", 0},
    {312, u"PEARSON", 2, 2, false, TFmReturnType::Value, u"AA", 0},
    {313, u"RSQ", 2, 2, false, TFmReturnType::Value, u"AA", 0},
    {314, u"STEYX", 2, 2, false, TFmReturnType::Value, u"AA", 0},
    {315, u"SLOPE", 2, 2, false, TFmReturnType::Value, u"AA", 0},
    {316, u"TTEST", 4, 4, false, TFmReturnType::Value, u"AAVV", 0},
    {317, u"PROB", 3, 4, false, TFmReturnType::Value, u"AAVV", 0},
    {318, u"DEVSQ", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {319, u"GEOMEAN", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {320, u"HARMEAN", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {321, u"SUMSQ", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {322, u"KURT", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {323, u"SKEW", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {324, u"ZTEST", 2, 3, false, TFmReturnType::Value, u"RVV", 0},
    {325, u"LARGE", 2, 2, false, TFmReturnType::Value, u"RV", 0},
    {326, u"SMALL", 2, 2, false, TFmReturnType::Value, u"RV", 0},
    {327, u"QUARTILE", 2, 2, false, TFmReturnType::Value, u"RV", 0},
    {328, u"PERCENTILE", 2, 2, false, TFmReturnType::Value, u"RV", 0},
    {329, u"PERCENTRANK", 2, 3, false, TFmReturnType::Value, u"RVV", 0},
    {330, u"MODE", 1, 255, false, TFmReturnType::Value, u"A", 0},
    {331, u"TRIMMEAN", 2, 2, false, TFmReturnType::Value, u"RV", 0},
    {332, u"TINV", 2, 2, false, TFmReturnType::Value, u"VV", 0},
    {336, u"CONCATENATE", 1, 255, false, TFmReturnType::Value, u"V", 0},
    {337, u"POWER", 2, 2, false, TFmReturnType::Value, u"VV", 0},
    {338, u"PIVOT.ADD.DATA", 0, 9, false, TFmReturnType::Value, u"V", 2},
    {339, u"GET.PIVOT.TABLE", 1, 2, false, TFmReturnType::Value, u"V", 2},
    {340, u"GET.PIVOT.FIELD", 0, 3, false, TFmReturnType::Value, u"V", 2},
    {341, u"GET.PIVOT.ITEM", 1, 4, false, TFmReturnType::Value, u"V", 2},
    {342, u"RADIANS", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {343, u"DEGREES", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {344, u"SUBTOTAL", 2, 255, false, TFmReturnType::Value, u"VR", 0},
    {345, u"SUMIF", 2, 3, false, TFmReturnType::Value, u"RVR", 0},
    {346, u"COUNTIF", 2, 2, false, TFmReturnType::Value, u"RV", 0},
    {347, u"COUNTBLANK", 1, 1, false, TFmReturnType::Value, u"R", 0},
    {348, u"SCENARIO.GET", 1, 2, false, TFmReturnType::Value, u"V", 2},
    {349, u"OPTIONS.LISTS.GET", 1, 1, false, TFmReturnType::Value, u"V", 2},
    {350, u"ISPMT", 4, 4, false, TFmReturnType::Value, u"VVVV", 0},
    {351, u"DATEDIF", 3, 3, false, TFmReturnType::Value, u"VVV", 0},
    {352, u"DATESTRING", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {353, u"NUMBERSTRING", 2, 2, false, TFmReturnType::Value, u"VV", 0},
    {354, u"ROMAN", 1, 2, false, TFmReturnType::Value, u"VV", 0},
    {355, u"OPEN.DIALOG", 0, 4, false, TFmReturnType::Value, u"V", 2},
    {356, u"SAVE.DIALOG", 0, 5, false, TFmReturnType::Value, u"V", 2},
    {357, u"VIEW.GET", 1, 2, false, TFmReturnType::Value, u"V", 2},
    {358, u"GETPIVOTDATA", 2, 255, false, TFmReturnType::Value, u"V", 0},
    {359, u"HYPERLINK", 1, 2, false, TFmReturnType::Value, u"VV", 0},
    {360, u"PHONETIC", 1, 1, false, TFmReturnType::Value, u"R", 0},
    {361, u"AVERAGEA", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {362, u"MAXA", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {363, u"MINA", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {364, u"STDEVPA", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {365, u"VARPA", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {366, u"STDEVA", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {367, u"VARA", 1, 255, false, TFmReturnType::Value, u"R", 0},
    {368, u"BAHTTEXT", 1, 1, false, TFmReturnType::Value, u"V", 0},
    {480, u"IFERROR", 2, 2, false, TFmReturnType::Value, u"VV", 4},
    {481, u"COUNTIFS", 2, 255, false, TFmReturnType::Value, u"(RV)", 4},
    {482, u"SUMIFS", 3, 255, false, TFmReturnType::Value, u"RRV(RV)", 4},
    {483, u"AVERAGEIF", 2, 3, false, TFmReturnType::Value, u"RVR", 4},
    {484, u"AVERAGEIFS", 3, 255, false, TFmReturnType::Value, u"RRV(RV)", 4},
    {512, u"CEILING.PRECISE", 1, 2, false, TFmReturnType::Value, u"VV", 12},
    {513, u"FLOOR.PRECISE", 1, 2, false, TFmReturnType::Value, u"VV", 12},
    {514, u"ISO.CEILING", 1, 2, false, TFmReturnType::Value, u"VV", 12},
    {515, u"AGGREGATE", 3, 255, false, TFmReturnType::Value, u"VVR", 12},
    {516, u"PERCENTILE.EXC", 2, 2, false, TFmReturnType::Value, u"RV", 12},
    {517, u"QUARTILE.EXC", 2, 2, false, TFmReturnType::Value, u"RV", 12},
    {518, u"BETA.DIST", 4, 6, false, TFmReturnType::Value, u"VVVVVV", 12},
    {519, u"BETA.INV", 3, 5, false, TFmReturnType::Value, u"VVVVV", 12},
    {520, u"BINOM.DIST", 4, 4, false, TFmReturnType::Value, u"VVVV", 12},
    {521, u"BINOM.INV", 3, 3, false, TFmReturnType::Value, u"VVV", 12},
    {522, u"CHISQ.DIST.RT", 2, 2, false, TFmReturnType::Value, u"VV", 12},
    {523, u"CHISQ.INV.RT", 2, 2, false, TFmReturnType::Value, u"VV", 12},
    {524, u"CHISQ.TEST", 2, 2, false, TFmReturnType::Value, u"AA", 12},
    {525, u"CONFIDENCE.NORM", 3, 3, false, TFmReturnType::Value, u"VVV", 12},
    {526, u"COVARIANCE.P", 2, 2, false, TFmReturnType::Value, u"AA", 12},
    {527, u"EXPON.DIST", 3, 3, false, TFmReturnType::Value, u"VVV", 12},
    {528, u"F.DIST.RT", 3, 3, false, TFmReturnType::Value, u"VVV", 12},
    {529, u"F.INV.RT", 3, 3, false, TFmReturnType::Value, u"VVV", 12},
    {530, u"F.TEST", 2, 2, false, TFmReturnType::Value, u"AA", 12},
    {531, u"GAMMA.DIST", 4, 4, false, TFmReturnType::Value, u"VVVV", 12},
    {532, u"GAMMA.INV", 3, 3, false, TFmReturnType::Value, u"VVV", 12},
    {533, u"HYPGEOM.DIST", 5, 5, false, TFmReturnType::Value, u"VVVVV", 12},
    {534, u"LOGNORM.DIST", 4, 4, false, TFmReturnType::Value, u"VVVV", 12},
    {535, u"LOGNORM.INV", 3, 3, false, TFmReturnType::Value, u"VVV", 12},
    {536, u"MODE.SNGL", 1, 255, false, TFmReturnType::Value, u"A", 12},
    {537, u"NEGBINOM.DIST", 4, 4, false, TFmReturnType::Value, u"VVVV", 12},
    {538, u"NORM.DIST", 4, 4, false, TFmReturnType::Value, u"VVVV", 12},
    {539, u"NORM.INV", 3, 3, false, TFmReturnType::Value, u"VVV", 12},
    {540, u"NORM.S.DIST", 2, 2, false, TFmReturnType::Value, u"VV", 12},
    {541, u"NORM.S.INV", 1, 1, false, TFmReturnType::Value, u"V", 12},
    {542, u"PERCENTILE.INC", 2, 2, false, TFmReturnType::Value, u"RV", 12},
    {543, u"QUARTILE.INC", 2, 2, false, TFmReturnType::Value, u"RV", 12},
    {544, u"PERCENTRANK.INC", 2, 3, false, TFmReturnType::Value, u"RVV", 12},
    {545, u"POISSON.DIST", 3, 3, false, TFmReturnType::Value, u"VVV", 12},
    {546, u"RANK.EQ", 2, 3, false, TFmReturnType::Value, u"VRV", 12},
    {547, u"RANK.AVG", 2, 3, false, TFmReturnType::Value, u"VRV", 12},
    {548, u"STDEV.P", 1, 255, false, TFmReturnType::Value, u"R", 12},
    {549, u"STDEV.S", 1, 255, false, TFmReturnType::Value, u"R", 12},
    {550, u"T.DIST.2T", 2, 2, false, TFmReturnType::Value, u"VV", 12},
    {551, u"T.DIST.RT", 2, 2, false, TFmReturnType::Value, u"VV", 12},
    {552, u"T.INV.2T", 2, 2, false, TFmReturnType::Value, u"VV", 12},
    {553, u"T.TEST", 4, 4, false, TFmReturnType::Value, u"AAVV", 12},
    {554, u"VAR.P", 1, 255, false, TFmReturnType::Value, u"R", 12},
    {555, u"VAR.S", 1, 255, false, TFmReturnType::Value, u"R", 12},
    {556, u"WEIBULL.DIST", 4, 4, false, TFmReturnType::Value, u"VVVV", 12},
    {557, u"Z.TEST", 2, 3, false, TFmReturnType::Value, u"RVV", 12},
    {558, u"DAYS", 2, 2, false, TFmReturnType::Value, u"V", 12},
    {559, u"ISOWEEKNUM", 1, 1, false, TFmReturnType::Value, u"V", 12},
    {560, u"BITAND", 2, 2, false, TFmReturnType::Value, u"V", 12},
    {561, u"BITOR", 2, 2, false, TFmReturnType::Value, u"V", 12},
    {562, u"BITXOR", 2, 2, false, TFmReturnType::Value, u"V", 12},
    {563, u"BITRSHIFT", 2, 2, false, TFmReturnType::Value, u"V", 12},
    {564, u"BITLSHIFT", 2, 2, false, TFmReturnType::Value, u"V", 12},
    {565, u"PDURATION", 3, 3, false, TFmReturnType::Value, u"V", 12},
    {566, u"RRI", 3, 3, false, TFmReturnType::Value, u"V", 12},
    {567, u"ISFORMULA", 1, 1, false, TFmReturnType::Value, u"R", 12},
    {568, u"SHEET", 0, 1, false, TFmReturnType::Value, u"R", 12},
    {569, u"SHEETS", 0, 1, false, TFmReturnType::Value, u"R", 12},
    {570, u"IFNA", 2, 2, false, TFmReturnType::Value, u"V", 12},
    {571, u"XOR", 1, 255, false, TFmReturnType::Value, u"R", 12},
    {572, u"FORMULATEXT", 1, 1, false, TFmReturnType::Value, u"R", 12},
    {573, u"ACOT", 1, 1, false, TFmReturnType::Value, u"V", 12},
    {574, u"ACOTH", 1, 1, false, TFmReturnType::Value, u"V", 12},
    {575, u"ARABIC", 1, 1, false, TFmReturnType::Value, u"V", 12},
    {576, u"BASE", 2, 3, false, TFmReturnType::Value, u"V", 12},
    {578, u"COMBINA", 2, 2, false, TFmReturnType::Value, u"V", 12},
    {579, u"COT", 1, 1, false, TFmReturnType::Value, u"V", 12},
    {580, u"COTH", 1, 1, false, TFmReturnType::Value, u"V", 12},
    {581, u"CSC", 1, 1, false, TFmReturnType::Value, u"V", 12},
    {582, u"CSCH", 1, 1, false, TFmReturnType::Value, u"V", 12},
    {583, u"DECIMAL", 2, 2, false, TFmReturnType::Value, u"V", 12},
    {585, u"SEC", 1, 1, false, TFmReturnType::Value, u"V", 12},
    {586, u"SECH", 1, 1, false, TFmReturnType::Value, u"V", 12},
    {590, u"PERMUTATIONA", 2, 2, false, TFmReturnType::Value, u"V", 12},
    {593, u"NUMBERVALUE", 1, 3, false, TFmReturnType::Value, u"V", 12},
    {594, u"UNICHAR", 1, 1, false, TFmReturnType::Value, u"V", 12},
    {595, u"UNICODE", 1, 1, false, TFmReturnType::Value, u"V", 12},
    {597, u"MUNIT", 1, 1, false, TFmReturnType::Array, u"V", 12},
    {598, u"TEXTJOIN", 3, 255, false, TFmReturnType::Value, u"R", 12},
    {599, u"CONCAT", 1, 255, false, TFmReturnType::Value, u"R", 12},
    {600, u"IFS", 2, 255, false, TFmReturnType::Value, u"VR(VR)", 12},
    {601, u"SWITCH", 3, 255, false, TFmReturnType::Value, u"R", 12},
    {602, u"MINIFS", 3, 255, false, TFmReturnType::Value, u"RRV(RV)", 12},
    {603, u"MAXIFS", 3, 255, false, TFmReturnType::Value, u"RRV(RV)", 12},
    {604, u"CEILING.MATH", 1, 3, false, TFmReturnType::Value, u"VVV", 12},
    {605, u"FLOOR.MATH", 1, 3, false, TFmReturnType::Value, u"VVV", 12},
    {606, u"CUMIPMT", 6, 6, false, TFmReturnType::Value, u"V", 4},
    {607, u"CUMPRINC", 6, 6, false, TFmReturnType::Value, u"V", 4},
    {608, u"XLOOKUP", 3, 6, false, TFmReturnType::Ref, u"VAAVVV", 12},
    {609, u"XMATCH", 2, 4, false, TFmReturnType::Value, u"VAVV", 12},
    {610, u"RANDARRAY", 0, 5, true, TFmReturnType::Array, u"VVVVV", 12},
    {611, u"SEQUENCE", 1, 4, false, TFmReturnType::Array, u"VVVV", 12},
    {612, u"LAMBDA", 1, 253, false, TFmReturnType::Value, u"V", 12},
    {613, u"LET", 3, 253, false, TFmReturnType::Value, u"V", 12},
    {614, u"SINGLE", 1, 1, false, TFmReturnType::Ref, u"A", 12},
    {615, u"VALUETOTEXT", 1, 2, false, TFmReturnType::Value, u"V", 12},
    {616, u"ARRAYTOTEXT", 1, 2, false, TFmReturnType::Value, u"V", 12},
    {617, u"ISOMITTED", 1, 1, false, TFmReturnType::Value, u"V", 12},
    {618, u"TEXTBEFORE", 2, 6, false, TFmReturnType::Value, u"V", 12},
    {619, u"TEXTAFTER", 2, 6, false, TFmReturnType::Value, u"V", 12},
    {620, u"TEXTSPLIT", 2, 6, false, TFmReturnType::Array, u"V", 12},
    {621, u"VSTACK", 1, 255, false, TFmReturnType::Array, u"A", 12},
    {622, u"HSTACK", 1, 255, false, TFmReturnType::Array, u"A", 12},
    {623, u"TOROW", 1, 3, false, TFmReturnType::Array, u"AVV", 12},
    {624, u"TOCOL", 1, 3, false, TFmReturnType::Array, u"AVV", 12},
    {625, u"WRAPROWS", 2, 3, false, TFmReturnType::Array, u"AVV", 12},
    {626, u"WRAPCOLS", 2, 3, false, TFmReturnType::Array, u"AVV", 12},
    {627, u"TAKE", 2, 3, false, TFmReturnType::Array, u"AVV", 12},
    {628, u"DROP", 2, 3, false, TFmReturnType::Array, u"AVV", 12},
    {629, u"CHOOSEROWS", 2, 255, false, TFmReturnType::Array, u"AVV", 12},
    {630, u"CHOOSECOLS", 2, 255, false, TFmReturnType::Array, u"AVV", 12},
    {631, u"EXPAND", 2, 4, false, TFmReturnType::Array, u"AVV", 12},
    {632, u"MAKEARRAY", 3, 3, false, TFmReturnType::Array, u"V", 12},
    {633, u"BYROW", 2, 2, false, TFmReturnType::Array, u"AV", 12},
    {634, u"BYCOL", 2, 2, false, TFmReturnType::Array, u"AV", 12},
    {635, u"MAP", 2, 255, false, TFmReturnType::Array, u"V", 12},
    {636, u"REDUCE", 3, 3, false, TFmReturnType::Value, u"VAV", 12},
    {637, u"SCAN", 3, 3, false, TFmReturnType::Array, u"VAV", 12},
    {638, u"FILTER", 2, 3, false, TFmReturnType::Array, u"AVV", 28},
    {639, u"SORT", 1, 4, false, TFmReturnType::Array, u"AVV", 28},
    {640, u"SORTBY", 2, 255, false, TFmReturnType::Array, u"AA(AA)", 12},
    {641, u"UNIQUE", 1, 3, false, TFmReturnType::Array, u"AVV", 12},
};

struct TMacroRow {
  int32_t Number;
  const char16_t* Name;
};

// Command numbers and names of the macro-sheet commands; numbers missing
// here are gaps of the command table.
constexpr TMacroRow MacroRows[] = {
    {0, u"BEEP"}, {1, u"OPEN"}, {2, u"OPEN.LINKS"}, {3, u"CLOSE.ALL"}, {4, u"SAVE"}, {5, u"SAVE.AS"},
    {6, u"FILE.DELETE"}, {7, u"PAGE.SETUP"}, {8, u"PRINT"}, {9, u"PRINTER.SETUP"}, {10, u"QUIT"},
    {11, u"NEW.WINDOW"}, {12, u"ARRANGE.ALL"}, {13, u"WINDOW.SIZE"}, {14, u"WINDOW.MOVE"}, {15, u"FULL"},
    {16, u"CLOSE"}, {17, u"RUN"}, {22, u"SET.PRINT.AREA"}, {23, u"SET.PRINT.TITLES"}, {24, u"SET.PAGE.BREAK"},
    {25, u"REMOVE.PAGE.BREAK"}, {26, u"FONT"}, {27, u"DISPLAY"}, {28, u"PROTECT.DOCUMENT"}, {29, u"PRECISION"},
    {30, u"A1.R1C1"}, {31, u"CALCULATE.NOW"}, {32, u"CALCULATION"}, {34, u"DATA.FIND"}, {35, u"EXTRACT"},
    {36, u"DATA.DELETE"}, {37, u"SET.DATABASE"}, {38, u"SET.CRITERIA"}, {39, u"SORT"}, {40, u"DATA.SERIES"},
    {41, u"TABLE"}, {42, u"FORMAT.NUMBER"}, {43, u"ALIGNMENT"}, {44, u"STYLE"}, {45, u"BORDER"},
    {46, u"CELL.PROTECTION"}, {47, u"COLUMN.WIDTH"}, {48, u"UNDO"}, {49, u"CUT"}, {50, u"COPY"}, {51, u"PASTE"},
    {52, u"CLEAR"}, {53, u"PASTE.SPECIAL"}, {54, u"EDIT.DELETE"}, {55, u"INSERT"}, {56, u"FILL.RIGHT"},
    {57, u"FILL.DOWN"}, {61, u"DEFINE.NAME"}, {62, u"CREATE.NAMES"}, {63, u"FORMULA.GOTO"},
    {64, u"FORMULA.FIND"}, {65, u"SELECT.LAST.CELL"}, {66, u"SHOW.ACTIVE.CELL"}, {67, u"GALLERY.AREA"},
    {68, u"GALLERY.BAR"}, {69, u"GALLERY.COLUMN"}, {70, u"GALLERY.LINE"}, {71, u"GALLERY.PIE"},
    {72, u"GALLERY.SCATTER"}, {73, u"COMBINATION"}, {74, u"PREFERRED"}, {75, u"ADD.OVERLAY"},
    {76, u"GRIDLINES"}, {77, u"SET.PREFERRED"}, {78, u"AXES"}, {79, u"LEGEND"}, {80, u"ATTACH.TEXT"},
    {81, u"ADD.ARROW"}, {82, u"SELECT.CHART"}, {83, u"SELECT.PLOT.AREA"}, {84, u"PATTERNS"},
    {85, u"MAIN.CHART"}, {86, u"OVERLAY"}, {87, u"SCALE"}, {88, u"FORMAT.LEGEND"}, {89, u"FORMAT.TEXT"},
    {90, u"EDIT.REPEAT"}, {91, u"PARSE"}, {92, u"JUSTIFY"}, {93, u"HIDE"}, {94, u"UNHIDE"}, {95, u"WORKSPACE"},
    {96, u"FORMULA"}, {97, u"FORMULA.FILL"}, {98, u"FORMULA.ARRAY"}, {99, u"DATA.FIND.NEXT"},
    {100, u"DATA.FIND.PREV"}, {101, u"FORMULA.FIND.NEXT"}, {102, u"FORMULA.FIND.PREV"}, {103, u"ACTIVATE"},
    {104, u"ACTIVATE.NEXT"}, {105, u"ACTIVATE.PREV"}, {106, u"UNLOCKED.NEXT"}, {107, u"UNLOCKED.PREV"},
    {108, u"COPY.PICTURE"}, {109, u"SELECT"}, {110, u"DELETE.NAME"}, {111, u"DELETE.FORMAT"}, {112, u"VLINE"},
    {113, u"HLINE"}, {114, u"VPAGE"}, {115, u"HPAGE"}, {116, u"VSCROLL"}, {117, u"HSCROLL"}, {118, u"ALERT"},
    {119, u"NEW"}, {120, u"CANCEL.COPY"}, {121, u"SHOW.CLIPBOARD"}, {122, u"MESSAGE"}, {124, u"PASTE.LINK"},
    {125, u"APP.ACTIVATE"}, {126, u"DELETE.ARROW"}, {127, u"ROW.HEIGHT"}, {128, u"FORMAT.MOVE"},
    {129, u"FORMAT.SIZE"}, {130, u"FORMULA.REPLACE"}, {131, u"SEND.KEYS"}, {132, u"SELECT.SPECIAL"},
    {133, u"APPLY.NAMES"}, {134, u"REPLACE.FONT"}, {135, u"FREEZE.PANES"}, {136, u"SHOW.INFO"}, {137, u"SPLIT"},
    {138, u"ON.WINDOW"}, {139, u"ON.DATA"}, {140, u"DISABLE.INPUT"}, {142, u"OUTLINE"}, {143, u"LIST.NAMES"},
    {144, u"FILE.CLOSE"}, {145, u"SAVE.WORKBOOK"}, {146, u"DATA.FORM"}, {147, u"COPY.CHART"}, {148, u"ON.TIME"},
    {149, u"WAIT"}, {150, u"FORMAT.FONT"}, {151, u"FILL.UP"}, {152, u"FILL.LEFT"}, {153, u"DELETE.OVERLAY"},
    {155, u"SHORT.MENUS"}, {159, u"SET.UPDATE.STATUS"}, {161, u"COLOR.PALETTE"}, {162, u"DELETE.STYLE"},
    {163, u"WINDOW.RESTORE"}, {164, u"WINDOW.MAXIMIZE"}, {166, u"CHANGE.LINK"}, {167, u"CALCULATE.DOCUMENT"},
    {168, u"ON.KEY"}, {169, u"APP.RESTORE"}, {170, u"APP.MOVE"}, {171, u"APP.SIZE"}, {172, u"APP.MINIMIZE"},
    {173, u"APP.MAXIMIZE"}, {174, u"BRING.TO.FRONT"}, {175, u"SEND.TO.BACK"}, {185, u"MAIN.CHART.TYPE"},
    {186, u"OVERLAY.CHART.TYPE"}, {187, u"SELECT.END"}, {188, u"OPEN.MAIL"}, {189, u"SEND.MAIL"},
    {190, u"STANDARD.FONT"}, {191, u"CONSOLIDATE"}, {192, u"SORT.SPECIAL"}, {193, u"GALLERY.3D.AREA"},
    {194, u"GALLERY.3D.COLUMN"}, {195, u"GALLERY.3D.LINE"}, {196, u"GALLERY.3D.PIE"}, {197, u"VIEW.3D"},
    {198, u"GOAL.SEEK"}, {199, u"WORKGROUP"}, {200, u"FILL.GROUP"}, {201, u"UPDATE.LINK"}, {202, u"PROMOTE"},
    {203, u"DEMOTE"}, {204, u"SHOW.DETAIL"}, {206, u"UNGROUP"}, {207, u"OBJECT.PROPERTIES"},
    {208, u"SAVE.NEW.OBJECT"}, {209, u"SHARE"}, {210, u"SHARE.NAME"}, {211, u"DUPLICATE"},
    {212, u"APPLY.STYLE"}, {213, u"ASSIGN.TO.OBJECT"}, {214, u"OBJECT.PROTECTION"}, {215, u"HIDE.OBJECT"},
    {216, u"SET.EXTRACT"}, {217, u"CREATE.PUBLISHER"}, {218, u"SUBSCRIBE.TO"}, {219, u"ATTRIBUTES"},
    {220, u"SHOW.TOOLBAR"}, {222, u"PRINT.PREVIEW"}, {223, u"EDIT.COLOR"}, {224, u"SHOW.LEVELS"},
    {225, u"FORMAT.MAIN"}, {226, u"FORMAT.OVERLAY"}, {227, u"ON.RECALC"}, {228, u"EDIT.SERIES"},
    {229, u"DEFINE.STYLE"}, {240, u"LINE.PRINT"}, {243, u"ENTER.DATA"}, {249, u"GALLERY.RADAR"},
    {250, u"MERGE.STYLES"}, {251, u"EDITION.OPTIONS"}, {252, u"PASTE.PICTURE"}, {253, u"PASTE.PICTURE.LINK"},
    {254, u"SPELLING"}, {256, u"ZOOM"}, {259, u"INSERT.OBJECT"}, {260, u"WINDOW.MINIMIZE"},
    {265, u"SOUND.NOTE"}, {266, u"SOUND.PLAY"}, {267, u"FORMAT.SHAPE"}, {268, u"EXTEND.POLYGON"},
    {269, u"FORMAT.AUTO"}, {272, u"GALLERY.3D.BAR"}, {273, u"GALLERY.3D.SURFACE"}, {274, u"FILL.AUTO"},
    {276, u"CUSTOMIZE.TOOLBAR"}, {277, u"ADD.TOOL"}, {278, u"EDIT.OBJECT"}, {279, u"ON.DOUBLECLICK"},
    {280, u"ON.ENTRY"}, {281, u"WORKBOOK.ADD"}, {282, u"WORKBOOK.MOVE"}, {283, u"WORKBOOK.COPY"},
    {284, u"WORKBOOK.OPTIONS"}, {285, u"SAVE.WORKSPACE"}, {288, u"CHART.WIZARD"}, {289, u"DELETE.TOOL"},
    {290, u"MOVE.TOOL"}, {291, u"WORKBOOK.SELECT"}, {292, u"WORKBOOK.ACTIVATE"}, {293, u"ASSIGN.TO.TOOL"},
    {295, u"COPY.TOOL"}, {296, u"RESET.TOOL"}, {297, u"CONSTRAIN.NUMERIC"}, {298, u"PASTE.TOOL"},
    {302, u"WORKBOOK.NEW"}, {305, u"SCENARIO.CELLS"}, {306, u"SCENARIO.DELETE"}, {307, u"SCENARIO.ADD"},
    {308, u"SCENARIO.EDIT"}, {309, u"SCENARIO.SHOW"}, {310, u"SCENARIO.SHOW.NEXT"}, {311, u"SCENARIO.SUMMARY"},
    {312, u"PIVOT.TABLE.WIZARD"}, {313, u"PIVOT.FIELD.PROPERTIES"}, {314, u"PIVOT.FIELD"}, {315, u"PIVOT.ITEM"},
    {316, u"PIVOT.ADD.FIELDS"}, {318, u"OPTIONS.CALCULATION"}, {319, u"OPTIONS.EDIT"}, {320, u"OPTIONS.VIEW"},
    {321, u"ADDIN.MANAGER"}, {322, u"MENU.EDITOR"}, {323, u"ATTACH.TOOLBARS"}, {324, u"VBAActivate"},
    {325, u"OPTIONS.CHART"}, {328, u"VBA.INSERT.FILE"}, {330, u"VBA.PROCEDURE.DEFINITION"},
    {336, u"ROUTING.SLIP"}, {338, u"ROUTE.DOCUMENT"}, {339, u"MAIL.LOGON"}, {342, u"INSERT.PICTURE"},
    {343, u"EDIT.TOOL"}, {344, u"GALLERY.DOUGHNUT"}, {350, u"CHART.TREND"}, {352, u"PIVOT.ITEM.PROPERTIES"},
    {354, u"WORKBOOK.INSERT"}, {355, u"OPTIONS.TRANSITION"}, {356, u"OPTIONS.GENERAL"},
    {370, u"FILTER.ADVANCED"}, {373, u"MAIL.ADD.MAILER"}, {374, u"MAIL.DELETE.MAILER"}, {375, u"MAIL.REPLY"},
    {376, u"MAIL.REPLY.ALL"}, {377, u"MAIL.FORWARD"}, {378, u"MAIL.NEXT.LETTER"}, {379, u"DATA.LABEL"},
    {380, u"INSERT.TITLE"}, {381, u"FONT.PROPERTIES"}, {382, u"MACRO.OPTIONS"}, {383, u"WORKBOOK.HIDE"},
    {384, u"WORKBOOK.UNHIDE"}, {385, u"WORKBOOK.DELETE"}, {386, u"WORKBOOK.NAME"}, {388, u"GALLERY.CUSTOM"},
    {390, u"ADD.CHART.AUTOFORMAT"}, {391, u"DELETE.CHART.AUTOFORMAT"}, {392, u"CHART.ADD.DATA"},
    {393, u"AUTO.OUTLINE"}, {394, u"TAB.ORDER"}, {395, u"SHOW.DIALOG"}, {396, u"SELECT.ALL"},
    {397, u"UNGROUP.SHEETS"}, {398, u"SUBTOTAL.CREATE"}, {399, u"SUBTOTAL.REMOVE"}, {400, u"RENAME.OBJECT"},
    {412, u"WORKBOOK.SCROLL"}, {413, u"WORKBOOK.NEXT"}, {414, u"WORKBOOK.PREV"}, {415, u"WORKBOOK.TAB.SPLIT"},
    {416, u"FULL.SCREEN"}, {417, u"WORKBOOK.PROTECT"}, {420, u"SCROLLBAR.PROPERTIES"},
    {421, u"PIVOT.SHOW.PAGES"}, {422, u"TEXT.TO.COLUMNS"}, {423, u"FORMAT.CHARTTYPE"}, {424, u"LINK.FORMAT"},
    {425, u"TRACER.DISPLAY"}, {430, u"TRACER.NAVIGATE"}, {431, u"TRACER.CLEAR"}, {432, u"TRACER.ERROR"},
    {433, u"PIVOT.FIELD.GROUP"}, {434, u"PIVOT.FIELD.UNGROUP"}, {435, u"CHECKBOX.PROPERTIES"},
    {436, u"LABEL.PROPERTIES"}, {437, u"LISTBOX.PROPERTIES"}, {438, u"EDITBOX.PROPERTIES"},
    {439, u"PIVOT.REFRESH"}, {440, u"LINK.COMBO"}, {441, u"OPEN.TEXT"}, {442, u"HIDE.DIALOG"},
    {443, u"SET.DIALOG.FOCUS"}, {444, u"ENABLE.OBJECT"}, {445, u"PUSHBUTTON.PROPERTIES"},
    {446, u"SET.DIALOG.DEFAULT"}, {447, u"FILTER"}, {448, u"FILTER.SHOW.ALL"}, {449, u"CLEAR.OUTLINE"},
    {450, u"FUNCTION.WIZARD"}, {451, u"ADD.LIST.ITEM"}, {452, u"SET.LIST.ITEM"}, {453, u"REMOVE.LIST.ITEM"},
    {454, u"SELECT.LIST.ITEM"}, {455, u"SET.CONTROL.VALUE"}, {456, u"SAVE.COPY.AS"},
    {458, u"OPTIONS.LISTS.ADD"}, {459, u"OPTIONS.LISTS.DELETE"}, {460, u"SERIES.AXES"}, {461, u"SERIES.X"},
    {462, u"SERIES.Y"}, {463, u"ERRORBAR.X"}, {464, u"ERRORBAR.Y"}, {465, u"FORMAT.CHART"},
    {466, u"SERIES.ORDER"}, {467, u"MAIL.LOGOFF"}, {468, u"CLEAR.ROUTING.SLIP"},
    {469, u"APP.ACTIVATE.MICROSOFT"}, {470, u"MAIL.EDIT.MAILER"}, {471, u"ON.SHEET"}, {472, u"STANDARD.WIDTH"},
    {473, u"SCENARIO.MERGE"}, {474, u"SUMMARY.INFO"}, {475, u"FIND.FILE"}, {476, u"ACTIVE.CELL.FONT"},
    {477, u"ENABLE.TIPWIZARD"}, {478, u"VBA.MAKE.ADDIN"}, {480, u"INSERTDATATABLE"},
    {481, u"WORKGROUP.OPTIONS"}, {482, u"MAIL.SEND.MAILER"}, {485, u"AUTOCORRECT"}, {489, u"POST.DOCUMENT"},
    {491, u"PICKLIST"}, {493, u"VIEW.SHOW"}, {494, u"VIEW.DEFINE"}, {495, u"VIEW.DELETE"},
    {509, u"SHEET.BACKGROUND"}, {510, u"INSERT.MAP.OBJECT"}, {511, u"OPTIONS.MENONO"}, {517, u"MSOCHECKS"},
    {518, u"NORMAL"}, {519, u"LAYOUT"}, {520, u"RM.PRINT.AREA"}, {521, u"CLEAR.PRINT.AREA"},
    {522, u"ADD.PRINT.AREA"}, {523, u"MOVE.BRK"}, {545, u"HIDECURR.NOTE"}, {546, u"HIDEALL.NOTES"},
    {547, u"DELETE.NOTE"}, {548, u"TRAVERSE.NOTES"}, {549, u"ACTIVATE.NOTES"}, {620, u"PROTECT.REVISIONS"},
    {621, u"UNPROTECT.REVISIONS"}, {647, u"OPTIONS.ME"}, {653, u"WEB.PUBLISH"}, {667, u"NEWWEBQUERY"},
    {673, u"PIVOT.TABLE.CHART"}, {753, u"OPTIONS.SAVE"}, {755, u"OPTIONS.SPELL"}, {808, u"HIDEALL.INKANNOTS"},
};

std::unique_ptr<TCellFunctionData> MakeRecord(const TFunctionRow& r) {
  const bool nonVolatile = !r.Volatile;
  const bool dna = (r.Flags & DoesNotAlterArray) != 0;
  const bool na = (r.Flags & NotAvailable) != 0;
  const bool fxls = (r.Flags & FutureXls) != 0;
  const bool fxlsx = (r.Flags & FutureXlsx) != 0;
  const bool xlws = (r.Flags & Xlws) != 0;
  const auto avail = na ? TFunctionAvailableInExcel::NotAvailable : TFunctionAvailableInExcel::Available;
  if (dna && na)
    return std::make_unique<TCellFunctionData>(r.Index, r.Name, r.MinArgs, r.MaxArgs, nonVolatile, r.ReturnType,
                                               r.Params, true, avail);
  if (dna)
    return std::make_unique<TCellFunctionData>(r.Index, r.Name, r.MinArgs, r.MaxArgs, nonVolatile, r.ReturnType,
                                               r.Params, true);
  if (na)
    return std::make_unique<TCellFunctionData>(r.Index, r.Name, r.MinArgs, r.MaxArgs, nonVolatile, r.ReturnType,
                                               r.Params, avail);
  if (xlws)
    return std::make_unique<TCellFunctionData>(r.Index, r.Name, r.MinArgs, r.MaxArgs, nonVolatile, r.ReturnType,
                                               r.Params, fxls, fxlsx, true);
  if (fxls || fxlsx)
    return std::make_unique<TCellFunctionData>(r.Index, r.Name, r.MinArgs, r.MaxArgs, nonVolatile, r.ReturnType,
                                               r.Params, fxls, fxlsx);
  return std::make_unique<TCellFunctionData>(r.Index, r.Name, r.MinArgs, r.MaxArgs, nonVolatile, r.ReturnType,
                                             r.Params);
}

struct TFunctionTables {
  std::unordered_map<UString, std::unique_ptr<TCellFunctionData>> FuncsByName;
  std::array<const TCellFunctionData*, TXlsFunction::IndexFuncCount> IndexFunc{};
  std::array<std::unique_ptr<TCellFunctionData>, TXlsFunction::MacroFuncCount> MacroFunc;
  std::mutex UnknownFunctionsAccess;
  std::unordered_map<int32_t, std::unique_ptr<TCellFunctionData>> UnknownFunctions;

  TFunctionTables() {
    FuncsByName.reserve(std::size(FunctionRows));
    for (const TFunctionRow& row : FunctionRows) {
      auto record = MakeRecord(row);
      const TCellFunctionData* p = record.get();
      if (!FuncsByName.emplace(p->Get_Name(), std::move(record)).second)
        throw EDedoDivException(u"Duplicated key in uDictionary");
      IndexFunc[static_cast<size_t>(p->Get_Index())] = p;
    }
    for (const TMacroRow& row : MacroRows)
      MacroFunc[static_cast<size_t>(row.Number)] = std::make_unique<TCellFunctionData>(
          TXlsFunction::MacroBit + row.Number, row.Name, 0, 255, true, TFmReturnType::Value, u"V");
  }
};

TFunctionTables& Tables() {
  static TFunctionTables tables;
  return tables;
}

}  // namespace

const TCellFunctionData* TXlsFunction::GetData(const UString& name) {
  const auto& map = Tables().FuncsByName;
  const auto it = map.find(name);
  return it == map.end() ? nullptr : it->second.get();
}

const TCellFunctionData* TXlsFunction::GetData(int32_t index, bool& found) {
  if ((index & MacroBit) != 0) return GetDataMacro(index & ~MacroBit, found);
  const TCellFunctionData* result = nullptr;
  if (index >= 0 && index < IndexFuncCount) result = Tables().IndexFunc[static_cast<size_t>(index)];
  found = result != nullptr;
  return result;
}

const TCellFunctionData* TXlsFunction::GetDataMacro(int32_t commandNumber, bool& found) {
  const TCellFunctionData* result = nullptr;
  if (commandNumber >= 0 && commandNumber < MacroFuncCount)
    result = Tables().MacroFunc[static_cast<size_t>(commandNumber)].get();
  found = result != nullptr;
  return result;
}

const TCellFunctionData& TXlsFunction::GetData(int32_t index) {
  bool found = false;
  const TCellFunctionData* result = GetData(index, found);
  if (!found)
    TZozMessages::ThrowException(TZozErr::ErrInvalidValue,
                                 {FmtArg(u"Function id"), FmtArg(index), FmtArg(0), FmtArg(IndexFuncCount - 1)});
  return *result;
}

const TCellFunctionData& TXlsFunction::GetUnknownFunction(int32_t index) {
  TFunctionTables& t = Tables();
  std::lock_guard<std::mutex> lock(t.UnknownFunctionsAccess);
  auto& slot = t.UnknownFunctions[index];
  if (!slot) {
    UString name = u"Unknown" + IntToString(index);
    slot = std::make_unique<TCellFunctionData>(index, std::move(name), 0, 255, true, TFmReturnType::Value, u"V");
  }
  return *slot;
}

int32_t TXlsFunction::IndexFuncRecordCount() {
  int32_t n = 0;
  for (const auto* p : Tables().IndexFunc) n += p != nullptr ? 1 : 0;
  return n;
}

int32_t TXlsFunction::MacroFuncRecordCount() {
  int32_t n = 0;
  for (const auto& p : Tables().MacroFunc) n += p != nullptr ? 1 : 0;
  return n;
}

}  // namespace dedodiv
