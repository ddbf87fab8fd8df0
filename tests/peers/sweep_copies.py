# Saves every workbook it is given with the library and looks for what the copies lost.
#
#   /usr/bin/python3 sweep_copies.py --driver build/asan/tests/xlsx_resave --out /tmp/sweep \
#       [--jobs 3] [--details losses.txt] [--make] FILE_OR_FOLDER...
#
# An .xls is saved as .xls and as .xlsx, an .xlsx/.xlsm as .xlsx/.xlsm, and with --xls as .xls too
# (xlsx_resave --workbook: the workbook object opens the file and saves it unchanged). Each copy is
# compared with its original by readers that are not the library's:
#   xls  -> xls   the record kinds and their counts per substream of the workbook stream (python3-olefile
#                 and a BIFF record walk), and every other stream of the compound file by its path;
#   xlsx -> xlsx  per content type, the multiset of elements and of (element, attribute) pairs of its
#                 XML parts, with namespace prefixes and the parts' names left out (writers renumber them);
#   every road    a census that reads both formats alike: non-empty cells, merged ranges, notes,
#                 hyperlinks, cells with validation, conditional-format rules, defined names, sheets,
#                 charts, pictures, form controls (legacy shapes of a sheet, OBJ records);
#   xlsx copies   openpyxl loads the copy, and xmllint finds every XML part well formed.
# A count in the copy below the original's is a loss. What a writer legitimately rewrites is left out
# (IGNORED_RECORDS, IGNORED_XML) with the reason beside it.
#
# --make first writes workbooks holding every object kind with xlsxwriter and openpyxl, and converts
# them with LibreOffice and gnumeric to .xls and .xlsx (into OUT/made), then sweeps those too.
# The table goes to standard output; --details writes one line per loss (--details - to standard
# output). Exit status 0 (the sweep is a measure), 2 on bad arguments; with --strict 1 when anything was
# found, for a check over files that come back whole. --self-test runs the comparison of parts over
# pairs of a part and a copy of it (SELF_TEST_CASES).
import argparse
import collections
import concurrent.futures
import io
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import warnings
import xml.etree.ElementTree as ET
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from fixture_tools import biff_records  # noqa: E402

try:
    import olefile
except ImportError:  # the self-test reads no .xls
    olefile = None

warnings.simplefilter("ignore")

# ---------------------------------------------------------------------------------------------- BIFF

RECORD_NAMES = {
    0x0006: "FORMULA", 0x000A: "EOF", 0x000C: "CALCCOUNT", 0x000D: "CALCMODE", 0x000E: "PRECISION",
    0x000F: "REFMODE", 0x0010: "DELTA", 0x0011: "ITERATION", 0x0012: "PROTECT", 0x0013: "PASSWORD",
    0x0014: "HEADER", 0x0015: "FOOTER", 0x0017: "EXTERNSHEET", 0x0018: "NAME", 0x0019: "WINPROTECT",
    0x001A: "VERTICALPAGEBREAKS", 0x001B: "HORIZONTALPAGEBREAKS", 0x001C: "NOTE", 0x001D: "SELECTION",
    0x0022: "DATEMODE", 0x0023: "EXTERNNAME", 0x0026: "LEFTMARGIN", 0x0027: "RIGHTMARGIN",
    0x0028: "TOPMARGIN", 0x0029: "BOTTOMMARGIN", 0x002A: "PRINTHEADERS", 0x002B: "PRINTGRIDLINES",
    0x002F: "FILEPASS", 0x0031: "FONT", 0x003C: "CONTINUE", 0x003D: "WINDOW1", 0x0040: "BACKUP",
    0x0041: "PANE", 0x0042: "CODEPAGE", 0x004D: "PLS", 0x0050: "DCON", 0x0051: "DCONREF",
    0x0055: "DEFCOLWIDTH", 0x0059: "XCT", 0x005A: "CRN", 0x005B: "FILESHARING", 0x005C: "WRITEACCESS",
    0x005D: "OBJ", 0x005E: "UNCALCED", 0x005F: "SAVERECALC", 0x0060: "TEMPLATE", 0x0063: "OBJPROTECT",
    0x007D: "COLINFO", 0x0080: "GUTS", 0x0081: "WSBOOL", 0x0082: "GRIDSET", 0x0083: "HCENTER",
    0x0084: "VCENTER", 0x0085: "BOUNDSHEET", 0x0086: "WRITEPROT", 0x008C: "COUNTRY", 0x008D: "HIDEOBJ",
    0x0090: "SORT", 0x0092: "PALETTE", 0x0099: "STANDARDWIDTH", 0x009B: "FILTERMODE",
    0x009C: "BUILTINFMTCOUNT", 0x009D: "AUTOFILTERINFO", 0x009E: "AUTOFILTER", 0x00A0: "SCL",
    0x00A1: "SETUP", 0x00AE: "SCENMAN", 0x00AF: "SCENARIO", 0x00B0: "SXVIEW", 0x00B1: "SXVD",
    0x00B2: "SXVI", 0x00B4: "SXIVD", 0x00B5: "SXLI", 0x00B6: "SXPI", 0x00BD: "MULRK", 0x00BE: "MULBLANK",
    0x00C1: "MMS", 0x00C5: "SXDI", 0x00C6: "SXDB", 0x00CD: "SXSTRING", 0x00D5: "SXIDSTM", 0x00D6: "RSTRING",
    0x00D7: "DBCELL", 0x00DA: "BOOKBOOL", 0x00DD: "SCENPROTECT", 0x00E0: "XF", 0x00E1: "INTERFACEHDR", 0x00E2: "INTERFACEEND",
    0x00E3: "SXVS", 0x00E5: "MERGEDCELLS", 0x00E9: "BKHIM", 0x00EB: "MSODRAWINGGROUP",
    0x00EC: "MSODRAWING", 0x00ED: "MSODRAWINGSELECTION", 0x00EF: "PHONETICINFO", 0x00F0: "SXRULE",
    0x00F1: "SXEX", 0x00F6: "SXNAME", 0x00FC: "SST", 0x00FD: "LABELSST", 0x00FF: "EXTSST",
    0x0100: "SXVDEX", 0x0122: "SXDBEX", 0x0160: "USESELFS", 0x0161: "DSF", 0x0162: "XL5MODIFY",
    0x01AE: "SUPBOOK", 0x01AF: "PROT4REV", 0x01B0: "CONDFMT", 0x01B1: "CF", 0x01B2: "DVAL",
    0x01B5: "DCONBIN", 0x01B6: "TXO", 0x01B7: "REFRESHALL", 0x01B8: "HLINK", 0x01BA: "CODENAME",
    0x01BB: "SXFDBTYPE", 0x01BC: "PROT4REVPASS", 0x01BE: "DV", 0x01C0: "EXCEL9FILE", 0x01C1: "RECALCID",
    0x0200: "DIMENSIONS", 0x0201: "BLANK", 0x0203: "NUMBER", 0x0204: "LABEL", 0x0205: "BOOLERR",
    0x0207: "STRING", 0x0208: "ROW", 0x020B: "INDEX", 0x0218: "NAME", 0x0221: "ARRAY",
    0x0223: "EXTERNNAME", 0x0225: "DEFAULTROWHEIGHT", 0x0231: "FONT", 0x0236: "TABLE", 0x023E: "WINDOW2",
    0x027E: "RK", 0x0293: "STYLE", 0x0406: "FORMULA", 0x041E: "FORMAT", 0x04BC: "SHRFMLA",
    0x0800: "HLINKTOOLTIP", 0x0801: "WEBPUB", 0x0802: "QSISXTAG", 0x0803: "DBQUERYEXT",
    0x0804: "EXTSTRING", 0x0805: "TXTQUERY", 0x0806: "QSIR", 0x0807: "QSIF", 0x0809: "BOF",
    0x080A: "OLEDBCONN", 0x080B: "WOPT", 0x080C: "SXVIEWEX", 0x080D: "SXTH", 0x080E: "SXPIEX",
    0x080F: "SXVDTEX", 0x0810: "SXVIEWEX9", 0x0812: "CONTINUEFRT", 0x0813: "REALTIMEDATA",
    0x0850: "CHARTFRTINFO", 0x0851: "FRTWRAPPER", 0x0852: "STARTBLOCK", 0x0853: "ENDBLOCK",
    0x0854: "STARTOBJECT", 0x0855: "ENDOBJECT", 0x0856: "CATLAB", 0x0857: "YMULT", 0x0858: "SXVIEWLINK",
    0x0859: "PIVOTCHARTBITS", 0x085A: "FRTFONTLIST", 0x0862: "SHEETEXT", 0x0863: "BOOKEXT",
    0x0864: "SXADDL", 0x0865: "CRERR", 0x0866: "HFPICTURE", 0x0867: "FEATHDR", 0x0868: "FEAT",
    0x086A: "DATALABEXT", 0x086B: "DATALABEXTCONTENTS", 0x086C: "CELLWATCH", 0x0871: "FEATHDR11",
    0x0872: "FEAT11", 0x0874: "DROPDOWNOBJIDS", 0x0875: "CONTINUEFRT11", 0x0876: "DCONN",
    0x0877: "LIST12", 0x0878: "FEAT12", 0x0879: "CONDFMT12", 0x087A: "CF12", 0x087B: "CFEX",
    0x087C: "XFCRC", 0x087D: "XFEXT", 0x087E: "AUTOFILTER12", 0x087F: "CONTINUEFRT12",
    0x0884: "MDTINFO", 0x0885: "MDXSTR", 0x0886: "MDXTUPLE", 0x0887: "MDXSET", 0x0888: "MDXPROP",
    0x0889: "MDXKPI", 0x088A: "MDB", 0x088B: "PLV", 0x088C: "COMPAT12", 0x088D: "DXF", 0x088E: "TABLESTYLES",
    0x088F: "TABLESTYLE", 0x0890: "TABLESTYLEELEMENT", 0x0892: "STYLEEXT", 0x0893: "NAMEPUBLISH",
    0x0894: "NAMECMT", 0x0895: "SORTDATA", 0x0896: "THEME", 0x0897: "GUIDTYPELIB", 0x0898: "FNGRP12",
    0x0899: "NAMEFNGRP12", 0x089A: "MTRSETTINGS", 0x089B: "COMPRESSPICTURES", 0x089C: "HEADERFOOTER",
    0x089D: "CRTLAYOUT12", 0x089E: "CRTMLFRT", 0x089F: "CRTMLFRTCONTINUE", 0x08A3: "FORCEFULLCALCULATION",
    0x08A4: "SHAPEPROPSSTREAM", 0x08A5: "TEXTPROPSSTREAM", 0x08A6: "RICHTEXTSTREAM",
    0x08A7: "CRTLAYOUT12A", 0x1001: "UNITS", 0x1002: "CHART", 0x1003: "SERIES", 0x1006: "DATAFORMAT",
    0x1007: "LINEFORMAT", 0x1009: "MARKERFORMAT", 0x100A: "AREAFORMAT", 0x100B: "PIEFORMAT",
    0x100C: "ATTACHEDLABEL", 0x100D: "SERIESTEXT", 0x1014: "CHARTFORMAT", 0x1015: "LEGEND",
    0x1016: "SERIESLIST", 0x1017: "BAR", 0x1018: "LINE", 0x1019: "PIE", 0x101A: "AREA", 0x101B: "SCATTER",
    0x101C: "CHARTLINE", 0x101D: "AXIS", 0x101E: "TICK", 0x101F: "VALUERANGE", 0x1020: "CATSERRANGE",
    0x1021: "AXISLINEFORMAT", 0x1022: "CHARTFORMATLINK", 0x1024: "DEFAULTTEXT", 0x1025: "TEXT",
    0x1026: "FONTX", 0x1027: "OBJECTLINK", 0x1032: "FRAME", 0x1033: "BEGIN", 0x1034: "END",
    0x1035: "PLOTAREA", 0x103A: "3D", 0x103C: "PICF", 0x103D: "DROPBAR", 0x103E: "RADAR",
    0x103F: "SURF", 0x1040: "RADARAREA", 0x1041: "AXISPARENT", 0x1043: "LEGENDEXCEPTION",
    0x1044: "SHTPROPS", 0x1045: "SERTOCRT", 0x1046: "AXESUSED", 0x1048: "SBASEREF", 0x104A: "SERPARENT",
    0x104B: "SERAUXTREND", 0x104E: "IFMTRECORD", 0x104F: "POS", 0x1050: "ALRUNS", 0x1051: "BRAI",
    0x105B: "SERAUXERRBAR", 0x105C: "CLRTCLIENT", 0x105D: "SERFMT", 0x105F: "CHART3DBARSHAPE",
    0x1060: "FBI", 0x1061: "BOPPOP", 0x1062: "AXCEXT", 0x1063: "DAT", 0x1064: "PLOTGROWTH",
    0x1065: "SIINDEX", 0x1066: "GELFRAME", 0x1067: "BOPPOPCUSTOM", 0x1068: "FBI2",
}

SUBSTREAM_KINDS = {0x0005: "globals", 0x0006: "vbmodule", 0x0010: "sheet", 0x0020: "chart",
                   0x0040: "macrosheet", 0x0100: "workspace"}

# Records a writer legitimately writes anew, with the reason. Counts of these are not compared.
IGNORED_RECORDS = {
    "CONTINUE": "a writer splits long records where it likes",
    "CONTINUEFRT": "a writer splits long records where it likes",
    "CONTINUEFRT11": "a writer splits long records where it likes",
    "CONTINUEFRT12": "a writer splits long records where it likes",
    "INDEX": "an index of the sheet's rows, made anew",
    "DBCELL": "an index of the sheet's rows, made anew",
    "EXTSST": "an index of the string table, made anew",
    "BLANK": "empty formatted cells: a writer may join them into MULBLANK and back",
    "MULBLANK": "empty formatted cells: a writer may join them into MULBLANK and back",
    "RK": "numbers: a writer picks RK, MULRK or NUMBER (the census counts the cells)",
    "MULRK": "numbers: a writer picks RK, MULRK or NUMBER (the census counts the cells)",
    "NUMBER": "numbers: a writer picks RK, MULRK or NUMBER (the census counts the cells)",
    "LABEL": "text cells: a writer puts the text in the shared table (LABELSST)",
    "RSTRING": "text cells with runs: a writer puts the text and its runs in the shared table (LABELSST)",
    "STRING": "a formula's text result, written only when the formula has one now",
    "SHRFMLA": "shared formulas: a writer may write each formula whole",
    "MSODRAWINGSELECTION": "the objects selected when the file was saved",
    "SELECTION": "the cells selected when the file was saved",
    "INTERFACEHDR": "the saving program's interface",
    "INTERFACEEND": "the saving program's interface",
    "MMS": "the saving program's interface",
    "WRITEACCESS": "the saving program's user name",
    "CODEPAGE": "the saving program's code page",
    "DSF": "the saving program's double-stream flag",
    "EXCEL9FILE": "the saving program's version",
    "RECALCID": "the saving program's calculation engine",
    "XL5MODIFY": "the saving program's interface",
    "XFCRC": "a checksum of the XFEXT records, made anew",
    "FORMAT": "number formats: a writer may leave out the built-in ones",
    "STYLEEXT": "built-in styles' extra names, written for the styles in use",
    "STYLE": "built-in styles: a writer may leave out unused ones",
    "XF": "cell formats: a writer may join identical ones",
    "FONT": "fonts: a writer may join identical ones",
    "BOUNDSHEET": "counted by the census",
    "DIMENSIONS": "written once per sheet",
    "UNCALCED": "a flag of a file saved before recalculating",
    "OBJPROTECT": "written with the sheet's protection when set",
    "SCENPROTECT": "written with the sheet's protection when set",
    "ROW": "rows: a writer leaves out empty default rows (owned by another change)",
    "COLINFO": "columns: a writer joins adjacent equal columns",
    "MERGEDCELLS": "merged ranges: a writer packs them as it likes (the census counts the ranges)",
    "EXTERNSHEET": "one list of references, which some writers split",
    "MSODRAWINGGROUP": "one drawing group, which writers split into records of their own sizes",
    "XCT": "a header of cached cells of another book: a writer may join those of one sheet (CRN counts them)",
    "DVAL": "the header of a sheet's validation rules (the census counts their cells)",
    "0x013D": "the sheets' ids, made anew",
    "0x0000": "padding some writers leave after the last record",
}

CELL_RECORDS = {0x0006, 0x0406, 0x0203, 0x027E, 0x00FD, 0x0204, 0x0205, 0x00D6}


def record_name(rid):
    return RECORD_NAMES.get(rid, "0x%04X" % rid)


def biff_stream(ole):
    for name in ("Workbook", "Book", "WORKBOOK", "BOOK"):
        if ole.exists(name):
            return ole.openstream(name).read()
    return None


def walk_biff(data):
    """Yields (substream kind, record id, body) for every record, kinds from the BOF records."""
    stack = []
    for rid, body in biff_records(data):
        if rid in (0x0809, 0x0409, 0x0209, 0x0009):
            dt = struct.unpack_from("<H", body, 2)[0] if len(body) >= 4 else 0
            stack.append(SUBSTREAM_KINDS.get(dt, "0x%x" % dt))
        kind = stack[-1] if stack else "none"
        yield kind, rid, body
        if rid == 0x000A and stack:
            stack.pop()


def biff_version(data):
    if len(data) >= 6 and struct.unpack_from("<H", data, 0)[0] == 0x0809:
        return struct.unpack_from("<H", data, 4)[0]
    return 0


def read_xls(path):
    """The record counts and the census of an .xls file, or None when it is not a BIFF8 compound file."""
    try:
        ole = olefile.OleFileIO(path)
    except Exception:
        return None
    data = biff_stream(ole)
    streams = set("/".join(p) for p in ole.listdir(streams=True, storages=False))
    if data is None or biff_version(data) != 0x0600:
        return None
    records, census = count_biff(data)
    return {"records": records, "streams": streams, "census": census}


# Settings a reader takes from the last record of its kind in a substream: a writer that repeats one
# (43493.xls gives four LEFTMARGIN records) says no more than one record does.
LAST_ONE_COUNTS = {0x0026, 0x0027, 0x0028, 0x0029, 0x0083, 0x0084}


def count_biff(data):
    """The record counts per substream kind and the census of a BIFF8 workbook stream. Records that
    say nothing are not counted: a CF record with no rule, a CONDFMT followed by no rule (LibreOffice
    writes both for rules BIFF8 cannot hold), a WINDOW1 outside the globals (the workbook's windows are
    read from the globals), repeats of a setting a reader takes once, a name that defines nothing."""
    records = collections.Counter()
    census = collections.Counter()
    substream = 0
    seen = set()
    pending_condfmt = None  # the kind of a CONDFMT not counted until a rule follows it
    for kind, rid, body in walk_biff(data):
        if rid == 0x0809:
            substream += 1
        is_rule = rid == 0x01B1 and len(body) >= 6
        if pending_condfmt is not None and rid != 0x01B1:
            pending_condfmt = None
        if rid == 0x01B0:
            pending_condfmt = kind
        elif is_rule and pending_condfmt is not None:
            records[(pending_condfmt, "CONDFMT")] += 1
            pending_condfmt = None
        if rid == 0x01B0 or (rid == 0x01B1 and not is_rule) or (rid == 0x003D and kind != "globals") or \
                (rid == 0x0018 and undefined_name(body)):
            pass
        elif rid in LAST_ONE_COUNTS and (substream, rid) in seen:
            pass
        else:
            seen.add((substream, rid))
            records[(kind, record_name(rid))] += 1
        if kind in ("sheet", "macrosheet"):
            if rid in CELL_RECORDS:
                census["cells"] += 1
            elif rid == 0x00BD and len(body) >= 6:
                census["cells"] += (len(body) - 6) // 6
            elif rid == 0x00E5 and len(body) >= 2:
                census["merged ranges"] += struct.unpack_from("<H", body, 0)[0]
            elif rid == 0x001C:
                census["notes"] += 1
            elif rid == 0x01B8:
                census["hyperlinks"] += 1
            elif rid == 0x01BE:
                census["cells with validation"] += dv_cells(body)
            elif rid == 0x087A or is_rule:  # an empty CF holds no rule
                census["conditional-format rules"] += 1
            elif rid == 0x005D and len(body) >= 10 and struct.unpack_from("<H", body, 0)[0] == 0x0015 and \
                    struct.unpack_from("<H", body, 4)[0] in FORM_CONTROL_OT and \
                    not struct.unpack_from("<H", body, 8)[0] & 0x0100:
                # fUIObj marks the drop-down arrows of autofilters and validation lists: no controls.
                census["form controls"] += 1
        if kind == "globals":
            if rid == 0x0085:
                census["sheets"] += 1
            elif rid == 0x0018 and len(body) >= 4 and not function_call_name(body) and not undefined_name(body):
                census["defined names"] += 1
        if rid in (0x0809,) and len(body) >= 4 and struct.unpack_from("<H", body, 2)[0] == 0x0020:
            census["charts"] += 1
    census["pictures"] += count_blips(data)
    return records, census


# The object kinds (ot of an OBJ record's common data) and the client-data words of a legacy shape that
# are form controls: button, check box, option button, label, spin button, scroll bar, list box, group
# box and drop-down list.
FORM_CONTROL_OT = frozenset((0x07, 0x0B, 0x0C, 0x0E, 0x10, 0x11, 0x12, 0x13, 0x14))
FORM_CONTROL_WORDS = frozenset(("Button", "Checkbox", "Radio", "Label", "Spin", "Scroll", "List", "GBox", "Drop"))


def function_call_name(body):
    """Whether a NAME record only lets formulas call a function of a macro project or an add-in by
    name: a function and macro name (fFunc and fProc) with no formula and no function category. An
    xlsx formula calls such a function by its name and needs no defined name; one with a category
    still counts (the category is kept only in the name)."""
    flags = struct.unpack_from("<H", body, 0)[0]
    cce = struct.unpack_from("<H", body, 4)[0] if len(body) >= 6 else 0
    return flags & 0x000A == 0x000A and cce == 0 and (flags >> 6) & 0x3F == 0


def undefined_name(body):
    """Whether a NAME record defines nothing: no formula, and neither a function's nor a macro's name
    (those are function_call_name's) nor a built-in one. gnumeric writes such names for the macros of
    form controls that no record calls; a writer drops a name without a definition when no formula
    uses it (one that a formula uses stays, and is then counted on neither side)."""
    if len(body) < 6:
        return False
    flags, cce = struct.unpack_from("<H", body, 0)[0], struct.unpack_from("<H", body, 4)[0]
    return cce == 0 and flags & 0x002A == 0


def dv_cells(body):
    """The cells a validation rule (DV record) covers; 1 when its ranges cannot be read. A writer may
    join rules that are alike into one over their cells, so the census counts cells, not rules."""
    try:
        p = 4
        for _ in range(4):  # the prompt's and the error's titles and texts
            cch, high = struct.unpack_from("<HB", body, p)
            p += 3 + cch * (2 if high & 1 else 1)
        for _ in range(2):  # the two formulas
            cce = struct.unpack_from("<H", body, p)[0]
            p += 4 + cce
        count = struct.unpack_from("<H", body, p)[0]
        cells = 0
        for i in range(count):
            rf, rl, cf, cl = struct.unpack_from("<HHHH", body, p + 2 + 8 * i)
            cells += (rl - rf + 1) * (cl - cf + 1)
        return cells if count else 1
    except struct.error:
        return 1


def sqref_cells(sqref):
    """The cells of a list of references ("A1:B3 C5")."""
    def cell(ref):
        m = re.match(r"\$?([A-Za-z]+)\$?(\d+)$", ref)
        if not m:
            return None
        col = 0
        for ch in m.group(1).upper():
            col = col * 26 + ord(ch) - 64
        return col, int(m.group(2))

    cells = 0
    for ref in sqref.split():
        ends = [cell(r) for r in ref.split(":")]
        if None in ends:
            cells += 1
            continue
        (c1, r1), (c2, r2) = ends[0], ends[-1]
        cells += (abs(r2 - r1) + 1) * (abs(c2 - c1) + 1)
    return cells or 1


def count_blips(data):
    """Pictures: the BLIP store entries (FBSE) of the drawing group that shapes use."""
    group = bytearray()
    collecting = False
    for kind, rid, body in walk_biff(data):
        if kind != "globals":
            continue
        if rid == 0x00EB:
            group += body
            collecting = True
        elif rid == 0x003C and collecting:
            group += body
        else:
            collecting = False
    count = 0

    def walk(buf, start, end):
        nonlocal count
        p = start
        while p + 8 <= end:
            verinst, rtype, size = struct.unpack_from("<HHI", buf, p)
            # A blip no shape uses (reference count 0) is no picture of the workbook.
            if rtype == 0xF007 and p + 8 + 28 <= end and struct.unpack_from("<I", buf, p + 8 + 24)[0] > 0:
                count += 1
            if (verinst & 0xF) == 0xF and rtype in (0xF000, 0xF001):
                walk(buf, p + 8, min(end, p + 8 + size))
            p += 8 + size

    walk(bytes(group), 0, len(group))
    return count


# ---------------------------------------------------------------------------------------------- XLSX

CT_NS = "{http://schemas.openxmlformats.org/package/2006/content-types}"
X14_NS = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main"

# Parts a writer legitimately writes anew, by content type ending, with the reason.
IGNORED_PARTS = {
    "calcChain+xml": "the calculation order, made anew by the next program that calculates",
    "extended-properties+xml": "the saving program's name, version and sheet titles",
    "core-properties+xml": "the saving program's times and author",
    "sharedStrings+xml": "the string table: counted by the census (cells)",
    "relationships+xml": "relationships: renumbered, and each part they point to is compared",
}

# Elements/attributes a writer legitimately writes anew: "element" or "element@attribute" (local names).
IGNORED_XML = {
    "selection": "the cells selected when the file was saved",
    "selection@activeCell": "the cells selected when the file was saved",
    "selection@sqref": "the cells selected when the file was saved",
    "selection@pane": "the cells selected when the file was saved",
    "c@s": "cell formats: a writer may join identical ones and leave out the default",
    "c@t": "the value's type: a writer may put text in the shared table or inline",
    "row@spans": "a hint for readers, made anew",
    "row@x14ac:dyDescent": "a drawing hint, made anew",
    "si": "the string table: counted by the census (cells)",
    "is": "a cell's inline text: a writer may put it in the string table (the census counts the cells)",
    "dimension": "made anew from the cells",
    "AlternateContent": "a wrapper written where a reader needs it",
    "@Ignorable": "namespaces a reader may ignore, declared for what the part holds",
    "@PreserveAttributes": "attributes of ignorable namespaces to keep, declared for what the part holds",
    "@uid": "revision identities of the saving program",
    "revisionPtr": "revision identities of the saving program",
    "absPath": "the folder the file was last saved in",
    "@count": "counts of the elements that follow, made anew",
    "fonts@x14ac:knownFonts": "a drawing hint, made anew",
    "sheetFormatPr@x14ac:dyDescent": "a drawing hint, made anew",
    "f@t": "shared formulas: a writer may write each formula whole",
    "f@si": "shared formulas: a writer may write each formula whole",
    "f@ref": "shared formulas: a writer may write each formula whole (array formulas keep their range)",
    "shapetype": "a shape type of a note's box: a writer may give the shapes their path inline",
    "xf@applyFont": "hints of which parts of a format differ from its style, made anew",
    "xf@applyAlignment": "hints of which parts of a format differ from its style, made anew",
    "xf@applyProtection": "hints of which parts of a format differ from its style, made anew",
    "xf@applyBorder": "hints of which parts of a format differ from its style, made anew",
    "xf@applyFill": "hints of which parts of a format differ from its style, made anew",
    "xf@applyNumberFormat": "hints of which parts of a format differ from its style, made anew",
    "Choice": "a wrapper written where a reader needs it",
    "Fallback": "a wrapper written where a reader needs it",
    "calcPr@fullCalcOnLoad": "a request to recalculate on load, made anew: a copy whose results were calculated "
                             "when it was saved does not ask",
    "v@t": "no attribute of a cell's value in the schema (the type is the cell's)",
    "formControlPr@print": "no attribute of a form control's properties in the schema (whether a control "
                           "prints is the sheet's controlPr's)",
    "workbook@conformance": "the conformance class the copy is written in (a strict file may come back transitional)",
}


# Attributes whose value is the one a reader takes when the attribute is absent: a writer may leave
# them out. A "0"/"false" value is taken as the default of every other attribute.
TRUE_BY_DEFAULT = {"showGridLines", "showRowColHeaders", "showZeros", "showOutlineSymbols", "defaultGridColor",
                   "showHorizontalScroll", "showVerticalScroll", "showSheetTabs", "autoFilterDateGrouping",
                   "locked", "printErrors", "showDropDown_", "fitToPage_", "showPivotChartFilter_",
                   "autoPageBreaks", "applyStyles", "summaryBelow", "summaryRight", "showOutlineSymbols",
                   "visibility_", "fullPrecision", "calcOnSave", "showInkAnnotation", "saveExternalLinkValues",
                   "gridLinesSet", "usePrinterDefaults"}
VALUE_DEFAULTS = {"fitToWidth": "1", "fitToHeight": "1", "copies": "1", "scale": "100", "zoomScale": "100",
                  "colorId": "64", "pageOrder": "downThenOver", "orientation": "default", "iterateCount": "100",
                  "iterateDelta": "0.001", "refMode": "A1", "firstSheet": "0", "activeTab": "0", "state": "visible",
                  "view": "normal", "showObjects": "all", "cellComments": "none", "horizontalDpi": "600",
                  "verticalDpi": "600", "paperSize": "1", "firstPageNumber": "1", "textRotation": "0", "indent": "0",
                  "horizontal": "general", "vertical": "bottom", "calcMode": "auto", "errors": "displayed",
                  "tabRatio": "600", "updateLinks": "userSet", "zoomScaleNormal": "0", "zoomScalePageLayoutView": "0",
                  "zoomScaleSheetLayoutView": "0", "outlineLevel": "0", "readingOrder": "0"}
ELEMENT_DEFAULTS = {"b@val": "1", "i@val": "1", "strike@val": "1", "outline@val": "1", "shadow@val": "1",
                    "condense@val": "1", "extend@val": "1", "u@val": "single", "table@headerRowCount": "1",
                    "dataValidation@operator": "between", "dataValidation@errorStyle": "stop",
                    "dataValidation@type": "none", "pageSetup@horizontalDpi": "600", "pageSetup@verticalDpi": "600",
                    "workbookView@visibility": "visible",
                    # A data bar of either form: lengths 10 and 90, values shown, a gradient fill, an
                    # automatic axis and direction, the negative bar's border as the positive one's.
                    "dataBar@minLength": "10", "dataBar@maxLength": "90", "dataBar@showValue": "1",
                    "dataBar@gradient": "1", "dataBar@axisPosition": "automatic", "dataBar@direction": "context",
                    "dataBar@negativeBarBorderColorSameAsPositive": "1", "iconSet@showValue": "1",
                    "iconSet@iconSet": "3TrafficLights1", "table@totalsRowShown": "1"}
# Colours: a writer may give an indexed colour as its RGB value, and the system colour (indexed 64) as
# the automatic one.
COLOUR_ATTRIBUTES = {"indexed", "rgb", "auto"}
# Attributes of a conditional-format rule that only rules of some types read; on any other rule they
# say nothing.
CF_RULE_ATTRIBUTES = {
    "aboveAverage": {"aboveAverage"}, "equalAverage": {"aboveAverage"}, "stdDev": {"aboveAverage"},
    "bottom": {"top10"}, "percent": {"top10"}, "rank": {"top10"},
    "text": {"containsText", "notContainsText", "beginsWith", "endsWith"},
    "operator": {"cellIs", "containsText", "notContainsText", "beginsWith", "endsWith"},
    "timePeriod": {"timePeriod"},
}
CF_RULE_DEFAULTS = {"aboveAverage": "1"}
# Font properties of a cell format or text run whose presence sets them, and the values that set them off:
# <b/> is bold, <b val="0"/> and no element are not, <u val="none"/> is no underline.
SPREADSHEET_NS = {"http://schemas.openxmlformats.org/spreadsheetml/2006/main",
                  "http://purl.oclc.org/ooxml/spreadsheetml/main"}
SWITCHES_OFF = {"b": ("0", "false"), "i": ("0", "false"), "strike": ("0", "false"), "outline": ("0", "false"),
                "shadow": ("0", "false"), "condense": ("0", "false"), "extend": ("0", "false"),
                "u": ("none",), "vertAlign": ("baseline",)}
# Border sides: the reading-order names of the strict schema and those of the transitional one.
BORDER_SIDES = {"left", "right", "top", "bottom", "diagonal", "vertical", "horizontal", "start", "end"}
SIDE_NAMES = {"start": "left", "end": "right"}
XML_SPACE = "{http://www.w3.org/XML/1998/namespace}space"
PERCENT = re.compile(r"^-?[0-9]+(\.[0-9]+)?%$")
ZERO_WITH_FRACTION = re.compile(r"^-?0+\.0+$")
VML_NS = "urn:schemas-microsoft-com:vml"


def is_default(name, value):
    if name in VALUE_DEFAULTS:
        return value == VALUE_DEFAULTS[name]
    if name in TRUE_BY_DEFAULT:
        return value in ("1", "true")
    # A zero written with a fraction ("0.0") is the zero.
    return value in ("0", "false") or ZERO_WITH_FRACTION.match(value) is not None


def local(tag):
    return tag.rsplit("}", 1)[-1]


def content_types(package):
    types = ET.fromstring(package.read("[Content_Types].xml"))
    defaults = {d.get("Extension", "").lower(): d.get("ContentType", "") for d in types.iter(CT_NS + "Default")}
    overrides = {o.get("PartName", "").lstrip("/"): o.get("ContentType", "") for o in types.iter(CT_NS + "Override")}
    result = {}
    for name in package.namelist():
        if name.endswith("/") or name == "[Content_Types].xml":
            continue
        ct = overrides.get(name) or defaults.get(name.rsplit(".", 1)[-1].lower(), "unknown")
        result[name] = ct
    return result


def short_type(ct):
    ct = ct.rsplit("/", 1)[-1]
    return ct.replace("vnd.openxmlformats-officedocument.", "").replace("vnd.openxmlformats-package.", "")\
        .replace("vnd.ms-excel.", "").replace("spreadsheetml.", "").replace("drawingml.", "")


def ignored_type(st):
    return any(st.endswith(k) for k in IGNORED_PARTS)


def default_indexed_colours():
    """The 64 colours of the standard indexed palette (0 to 63) as RRGGBB: the eight fixed ones, then the
    default 56-colour palette."""
    colours = ["000000", "FFFFFF", "FF0000", "00FF00", "0000FF", "FFFF00", "FF00FF", "00FFFF"]
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "fixtures", "default_palette.txt")) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                colours.append(line.split()[1].upper())
    return colours


DEFAULT_INDEXED_COLOURS = default_indexed_colours()


def default_palette_lists(root):
    """The "colors" elements of a styles part that hold only an indexed palette equal to the standard one (the
    two system entries 64 and 65 allowed after it): a reader assumes that palette when there is none."""
    found = []
    for colors in root.iter():
        if local(colors.tag) != "colors" or namespace(colors.tag) not in SPREADSHEET_NS:
            continue
        if len(colors) != 1 or local(colors[0].tag) != "indexedColors":
            continue
        rgbs = [(c.get("rgb") or "")[-6:].upper() for c in colors[0]]
        if rgbs[:64] == DEFAULT_INDEXED_COLOURS and len(rgbs) <= 66:
            found.append(colors)
    return found


def inline_vml_shape_types(root):
    """Gives every VML shape what its shape type gives it (attributes and child elements the shape does
    not set itself) and takes the type away: a writer may write the shape's path inline instead."""
    types = {}
    for el in root.iter("{%s}shapetype" % VML_NS):
        if el.get("id"):
            types["#" + el.get("id")] = el
    for el in root.iter("{%s}shape" % VML_NS):
        shape_type = types.get(el.get("type", ""))
        if shape_type is None:
            continue
        del el.attrib["type"]
        for attr, value in shape_type.attrib.items():
            if attr != "id" and attr not in el.attrib:
                el.set(attr, value)
        own = {child.tag for child in el}
        for child in shape_type:
            if child.tag not in own:
                el.append(child)


VML_SHAPES = {"shape", "rect", "roundrect", "oval", "line", "polyline", "curve", "arc", "image"}


def vml_defaults_and_aliases(root):
    """Takes away what a VML shape states that readers assume unsaid (on, after its shape type is joined
    to it: a shape is filled and stroked, a stroke's ends are flat, a fill is solid), and moves a stroke's
    or a fill's colour onto its shape, where a writer may name the same colour (strokecolor, fillcolor)."""
    for el in root.iter():
        if namespace(el.tag) != VML_NS or local(el.tag) not in VML_SHAPES:
            continue
        for attr in ("filled", "stroked"):
            if el.get(attr) in ("t", "true", "on"):
                del el.attrib[attr]
        for child in el:
            if namespace(child.tag) != VML_NS:
                continue
            if local(child.tag) == "stroke":
                if child.get("endcap") == "flat":
                    del child.attrib["endcap"]
                if child.get("color"):
                    el.set("strokecolor", child.attrib.pop("color"))
            elif local(child.tag) == "fill":
                if child.get("type") == "solid":
                    del child.attrib["type"]
                if child.get("color"):
                    el.set("fillcolor", child.attrib.pop("color"))


def says_nothing_set(root, keys_of, skipped=frozenset()):
    """The elements that set nothing: no attribute that counts, no text, and only children that set
    nothing (or are not compared). A writer may leave them out, as a reader takes what they would say
    as the default."""
    nothing = set()

    def walk(el):
        children_say_nothing = all([walk(child) for child in el])
        if id(el) in skipped:
            return True
        # An extension (a chart's label extension among them) whose content sets nothing sets nothing:
        # its uri only names the kind of content.
        extension = local(el.tag) == "ext" and len(el) > 0 and all(local(a) == "uri" for a in el.attrib)
        if children_say_nothing and (extension or not keys_of(el)) and not (el.text or "").strip():
            nothing.add(id(el))
            return True
        return False

    walk(root)
    return nothing


def namespace(tag):
    return tag[1:].split("}", 1)[0] if tag.startswith("{") else ""


def attribute_keys(el, tag, context):
    """The (element, attribute) keys of an element's attributes that say something."""
    if tag in SWITCHES_OFF and namespace(el.tag) in SPREADSHEET_NS:
        return [] if el.get("val") in SWITCHES_OFF[tag] else ["%s@val" % tag]
    keys = []
    for attr, value in el.attrib.items():
        name = local(attr)
        if attr.startswith("{http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac}"):
            name = "x14ac:" + name
        key = "%s@%s" % (tag, name)
        # A percentage of the strict schema ("35%") is the thousandths of a percent of the transitional one.
        if PERCENT.match(value):
            value = str(int(round(float(value[:-1]) * 1000)))
        if tag == "cfRule" and name in CF_RULE_ATTRIBUTES:
            if el.get("type") not in CF_RULE_ATTRIBUTES[name]:
                continue
            if name in CF_RULE_DEFAULTS:
                if value in (CF_RULE_DEFAULTS[name], "true"):
                    continue
                keys.append(key)
                continue
        # An attribute with a default of its own element says something at any other value (a data bar's
        # minLength="0" is not its default).
        if key in ELEMENT_DEFAULTS:
            if ELEMENT_DEFAULTS[key] == value or (ELEMENT_DEFAULTS[key] == "1" and value == "true") or \
                    key in IGNORED_XML or "@" + name in IGNORED_XML or value == "":
                continue
        elif key in IGNORED_XML or "@" + name in IGNORED_XML or is_default(name, value) or value == "":
            continue
        # Text with no space at its ends keeps it without being told to.
        if attr == XML_SPACE and value == "preserve" and (el.text or "") == (el.text or "").strip():
            continue
        # A row as high as the sheet's default rows, not set by hand, is a default row.
        if key == "row@ht" and el.get("customHeight") not in ("1", "true") and \
                context.get("defaultRowHeight") is not None and float(value) == context["defaultRowHeight"]:
            continue
        # The second colour of a fill is that of gradients and patterns; a solid fill does not read it.
        if key == "fill@color2" and namespace(el.tag) == VML_NS and el.get("type", "solid") == "solid":
            continue
        # The first page's number is read only where the page setup says to use it.
        if key == "pageSetup@firstPageNumber" and el.get("useFirstPageNumber") not in ("1", "true"):
            continue
        # A frame's position is its anchor's: the frame's own offset and size are not read.
        if tag in ("off", "ext") and context.get("in_frame_xfrm"):
            continue
        keys.append("%s@(colour)" % tag if name in COLOUR_ATTRIBUTES else key)
    return keys


RELATIONSHIP_ID = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id"


def empty_drawing_links(package, name):
    """The relationship ids of a part whose targets are drawing parts holding no object: a writer may
    leave such a drawing out."""
    folder, base = name.rsplit("/", 1) if "/" in name else ("", name)
    rels_name = (folder + "/" if folder else "") + "_rels/" + base + ".rels"
    try:
        rels = ET.fromstring(package.read(rels_name))
    except (KeyError, ET.ParseError):
        return set()
    empty = set()
    for rel in rels:
        if not rel.get("Type", "").endswith("/drawing") or rel.get("TargetMode") == "External":
            continue
        target = os.path.normpath(os.path.join(folder, rel.get("Target", ""))).replace(os.sep, "/").lstrip("/")
        try:
            if len(ET.fromstring(package.read(target))) == 0:
                empty.add(rel.get("Id"))
        except (KeyError, ET.ParseError):
            pass
    return empty


CHART_NS = "http://schemas.openxmlformats.org/drawingml/2006/chart"


def cell_formats_naming_no_style(root):
    """A cell format whose xfId names no style format of the styles part names none a reader can use:
    it takes the Normal style's, which a writer writes as the default 0 (or leaves out)."""
    styles = sum(1 for holder in root.iter() if local(holder.tag) == "cellStyleXfs"
                 for xf in holder if local(xf.tag) == "xf")
    for holder in root.iter():
        if local(holder.tag) != "cellXfs":
            continue
        for xf in holder:
            try:
                named = int(xf.get("xfId", "0"))
            except ValueError:
                continue
            if local(xf.tag) == "xf" and named >= max(styles, 1):
                del xf.attrib["xfId"]


def chart_categories_as_text(root):
    """A chart's categories (or x values) are a reference to cells whichever kind the writer names: a
    writer may name a number reference over cells holding text a text reference, and its cache a text
    cache whose cells state no number format. Category references and caches are counted as text ones,
    and a General number format in their caches says nothing."""
    for holder in root.iter():
        if holder.tag not in ("{%s}cat" % CHART_NS, "{%s}xVal" % CHART_NS):
            continue
        for ref in holder:
            if ref.tag != "{%s}numRef" % CHART_NS:
                continue
            ref.tag = "{%s}strRef" % CHART_NS
            for cache in ref:
                if cache.tag != "{%s}numCache" % CHART_NS:
                    continue
                cache.tag = "{%s}strCache" % CHART_NS
                for code in list(cache):
                    if code.tag == "{%s}formatCode" % CHART_NS and (code.text or "").strip() == "General":
                        cache.remove(code)


def chart_leader_lines_of_the_extension(root):
    """Data labels whose label extension says whether leader lines show: the charts that read it (all but
    pies) do not read the plain showLeaderLines beside it, which a writer may set either way; it is left
    out of the count."""
    c15 = "{http://schemas.microsoft.com/office/drawing/2012/chart}showLeaderLines"
    for labels in root.iter("{%s}dLbls" % CHART_NS):
        if any(True for _ in labels.iter(c15)):
            for plain in list(labels):
                if plain.tag == "{%s}showLeaderLines" % CHART_NS:
                    labels.remove(plain)


def part_elements(root, st, elements, empty_links=frozenset()):
    """Counts the elements and attribute keys of one part that say something into `elements`;
    `empty_links` are relationship ids of drawings that hold nothing."""
    if st.startswith("vmlDrawing") or st == "unknown":
        inline_vml_shape_types(root)
        vml_defaults_and_aliases(root)
    if st == "chart+xml":
        chart_categories_as_text(root)
        chart_leader_lines_of_the_extension(root)
    if st == "styles+xml":
        cell_formats_naming_no_style(root)
    context = {}
    for el in root.iter():
        if local(el.tag) == "sheetFormatPr" and el.get("defaultRowHeight"):
            try:
                context["defaultRowHeight"] = float(el.get("defaultRowHeight"))
            except ValueError:
                pass
    frame_xfrm = {id(d) for frame in root.iter() if local(frame.tag) == "graphicFrame"
                  for x in frame if local(x.tag) == "xfrm" for d in x.iter()}
    skipped = {id(d) for holder in root.iter() if local(holder.tag) in ("is", "shapetype") for d in holder.iter()}
    skipped |= {id(d) for colors in default_palette_lists(root) for d in colors.iter()}
    skipped |= {id(el) for el in root.iter() if local(el.tag) == "drawing" and el.get(RELATIONSHIP_ID) in empty_links}
    # A VML shadow is off unless it says it is on: what an off shadow sets is not drawn.
    skipped |= {id(el) for el in root.iter() if el.tag == "{%s}shadow" % VML_NS and
                el.get("on", "f") not in ("t", "true", "1")}
    # The first two fills of a styles part are the reserved "none" and "gray125" ones whatever a file gives
    # there: a writer writes those, and no format draws with another fill at those places.
    skipped |= {id(d) for fills in root.iter() if local(fills.tag) == "fills" and
                namespace(fills.tag) in SPREADSHEET_NS for fill in list(fills)[:2] for d in fill.iter()}
    # A border side with no line: its colour is not drawn.
    skipped |= {id(d) for side in root.iter() if local(side.tag) in BORDER_SIDES and
                namespace(side.tag) in SPREADSHEET_NS and side.get("style", "none") == "none" for d in side.iter()}
    keys_by_element = {}

    def keys_of(el):
        if id(el) not in keys_by_element:
            context["in_frame_xfrm"] = id(el) in frame_xfrm
            keys = attribute_keys(el, local(el.tag), context)
            # A row with no cells that sets nothing but its number is no row.
            if keys == ["row@r"] and len(el) == 0:
                keys = []
            keys_by_element[id(el)] = keys
        return keys_by_element[id(el)]

    nothing = says_nothing_set(root, keys_of, skipped)
    for el in root.iter():
        tag = local(el.tag)
        if tag in IGNORED_XML or id(el) in skipped or id(el) in nothing:
            continue
        spreadsheet = namespace(el.tag) in SPREADSHEET_NS
        # A writer may join adjacent equal columns into one element: each column counts.
        weight = 1
        if tag == "col" and spreadsheet:
            try:
                weight = max(1, min(16384, int(el.get("max", "1"))) - int(el.get("min", "1")) + 1)
            except ValueError:
                pass
        if tag in SIDE_NAMES and spreadsheet:
            tag = SIDE_NAMES[tag]
        elements[(st, tag)] += weight
        for key in keys_of(el):
            name, attr = key.split("@", 1)
            if spreadsheet and name in SIDE_NAMES:
                key = SIDE_NAMES[name] + "@" + attr
            elements[(st, key)] += weight


def read_xlsx(path):
    try:
        package = zipfile.ZipFile(path)
        types = content_types(package)
    except Exception as e:
        return {"error": "%s" % e}
    elements = collections.Counter()
    census = collections.Counter()
    bad_xml = []
    for name, ct in types.items():
        # The trash folder holds what a writer deleted from the package: it is no part of it.
        if name.startswith("[trash]/"):
            continue
        st = short_type(ct)
        data = package.read(name)
        if not (st.endswith("xml") or name.endswith((".xml", ".rels", ".vml"))):
            if st.startswith("image") or name.startswith("xl/media/"):
                census["pictures"] += 1
            elements[(st, "(binary part)")] += 1
            continue
        try:
            root = ET.fromstring(data)
        except ET.ParseError:
            bad_xml.append(name)
            continue
        if st == "chart+xml":
            census["charts"] += 1
        is_sheet = st in ("worksheet+xml", "macrosheet+xml")
        # A rule of the main list that an extension completes names it (x14:id in its extLst): the
        # extension's cfRule is the same rule, not another.
        extended = {el.text.strip() for el in root.iter("{%s}id" % X14_NS) if el.text} if is_sheet else set()
        for el in root.iter():
            tag = local(el.tag)
            # A cell with a formula, a value (an empty v is none) or an inline text.
            if is_sheet and tag == "c" and any(local(child.tag) in ("f", "is") or
                                               (local(child.tag) == "v" and (child.text or "") != "")
                                               for child in el):
                census["cells"] += 1
            elif tag == "mergeCell":
                census["merged ranges"] += 1
            elif tag == "comment" and st.endswith("comments+xml"):
                census["notes"] += 1
            elif tag == "hyperlink" and is_sheet:
                census["hyperlinks"] += 1
            elif tag == "dataValidation":
                census["cells with validation"] += sqref_cells(el.get("sqref", ""))
            elif tag == "cfRule":
                if not (el.tag == "{%s}cfRule" % X14_NS and el.get("id") in extended):
                    census["conditional-format rules"] += 1
            elif tag == "definedName" and st.endswith("main+xml"):  # an external book's are its own
                census["defined names"] += 1
            elif tag == "sheet" and st.endswith("main+xml"):
                census["sheets"] += 1
            elif tag == "ClientData" and name.endswith(".vml") and el.get("ObjectType") in FORM_CONTROL_WORDS:
                census["form controls"] += 1
        if not ignored_type(st):
            part_elements(root, st, elements, empty_drawing_links(package, name) if is_sheet else frozenset())
    return {"elements": elements, "census": census, "bad_xml": bad_xml, "package": package}


def xmllint_parts(path):
    """The XML parts of a package that xmllint does not find well formed."""
    bad = []
    with zipfile.ZipFile(path) as package, tempfile.TemporaryDirectory() as folder:
        names = {}
        for i, name in enumerate(package.namelist()):
            if name.endswith((".xml", ".vml", ".rels")):
                target = os.path.join(folder, "p%d.xml" % i)
                with open(target, "wb") as out:
                    out.write(package.read(name))
                names[target] = name
        if not names:
            return bad
        run = subprocess.run(["xmllint", "--noout"] + sorted(names), stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, text=True, errors="replace")
        if run.returncode != 0:
            for target, name in names.items():
                if target + ":" in run.stderr:
                    bad.append(name)
    return bad


def openpyxl_loads(path):
    code = ("import sys, warnings, openpyxl\nwarnings.simplefilter('ignore')\n"
            "openpyxl.load_workbook(sys.argv[1])\n")
    try:
        run = subprocess.run(["/usr/bin/python3", "-c", code, path], stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, text=True, errors="replace", timeout=300)
    except subprocess.TimeoutExpired:
        return "timed out"
    if run.returncode == 0:
        return None
    lines = [l for l in run.stderr.strip().splitlines() if l.strip()]
    return lines[-1][:200] if lines else "exit %d" % run.returncode


# ---------------------------------------------------------------------------------------------- sweep

def losses(before, after):
    """Keys whose count went down: (key, before, after)."""
    return [(k, n, after.get(k, 0)) for k, n in sorted(before.items(), key=lambda kv: str(kv[0]))
            if after.get(k, 0) < n]


def run_driver(driver, source, target, timeout):
    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0")
    env.setdefault("TZ", "UTC")
    env.setdefault("LC_ALL", "C.UTF-8")
    try:
        run = subprocess.run([driver, source, target, "--workbook"], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True, errors="replace", timeout=timeout, env=env)
    except subprocess.TimeoutExpired:
        return "timed out after %d s" % timeout
    if run.returncode != 0:
        text = (run.stderr or run.stdout).strip()
        first = text.splitlines()[0] if text else ""
        if "AddressSanitizer" in text or "LeakSanitizer" in text:
            m = re.search(r"(ERROR: \w+Sanitizer: [^\n]*)", text)
            first = m.group(1) if m else first
        return "exit %d: %s" % (run.returncode, first[:200])
    return None


def sweep_one(args, source, index):
    """Returns a list of findings: (road, kind, detail)."""
    findings = []
    ext = source.rsplit(".", 1)[-1].lower()
    stem = "%04d_%s" % (index, re.sub(r"[^A-Za-z0-9_.-]", "_", os.path.basename(source)))
    if ext == "xls":
        original = read_xls(source)
        # A workbook with macros goes to the macro-enabled package, which can hold them.
        macros = original is not None and any(st.startswith("_VBA_PROJECT_CUR/") for st in original["streams"])
        # A template is saved under a template's name: the name, not the file read, says whether the
        # copy is one (an .xls copy of a template is a workbook made from it).
        template = original is not None and original["records"][("globals", "TEMPLATE")] > 0
        roads = [("xls>xls", "xlt" if template else "xls"), ("xls>xlsx", "xlsm" if macros else "xlsx")]
    else:
        try:
            original = read_xlsx(source)
        except zipfile.BadZipFile as e:
            original = {"error": "%s" % e}
        if "error" in original:
            return [("open", "original not a package", original["error"])], 0
        roads = [("xlsx>xlsx", ext)] + ([("xlsx>xls", "xls")] if args.xls else [])
    copies = 0
    for road, out_ext in roads:
        target = os.path.join(args.out, "copies", stem + "." + road.replace(">", "_") + "." + out_ext)
        if args.reuse and os.path.exists(target):
            failure = None
        else:
            if os.path.exists(target):
                os.remove(target)
            failure = run_driver(args.driver, source, target, args.timeout)
        if failure is not None:
            findings.append((road, "save failed", failure))
            continue
        copies += 1
        if out_ext in ("xls", "xlt"):
            copy = read_xls(target)
            if copy is None:
                findings.append((road, "copy not BIFF8", ""))
                continue
            if original is not None and "records" in original:
                for (kind, name), n, m in losses(original["records"], copy["records"]):
                    if name in IGNORED_RECORDS:
                        continue
                    findings.append((road, "record", "%s %s %d -> %d" % (kind, name, n, m)))
                for stream in sorted(original["streams"] - copy["streams"]):
                    if stream in ("\x05SummaryInformation", "\x05DocumentSummaryInformation"):
                        continue
                    findings.append((road, "stream", stream.replace("\x05", "\\x05").replace("\x01", "\\x01")))
        else:
            copy = read_xlsx(target)
            if "error" in copy:
                findings.append((road, "copy not a package", copy["error"]))
                continue
            for name in copy["bad_xml"]:
                findings.append((road, "xml not well formed", name))
            for name in xmllint_parts(target):
                findings.append((road, "xmllint", name))
            refused = openpyxl_loads(target)
            if refused is not None:
                before = openpyxl_loads(source) if ext != "xls" else None
                if before is None:
                    findings.append((road, "openpyxl refuses copy", refused))
            if ext != "xls":
                for (st, key), n, m in losses(original["elements"], copy["elements"]):
                    findings.append((road, "xml", "%s %s %d -> %d" % (st, key, n, m)))
        if original is not None:
            for key, n, m in losses(original["census"], copy["census"]):
                findings.append((road, "census", "%s %d -> %d" % (key, n, m)))
    return findings, copies


def gather(paths):
    files = []
    for p in paths:
        if os.path.isdir(p):
            for root, _, names in os.walk(p):
                for n in names:
                    if n.lower().endswith((".xls", ".xlsx", ".xlsm")):
                        files.append(os.path.join(root, n))
        elif os.path.isfile(p):
            files.append(p)
    return sorted(set(files))


# Pairs of a part and a copy of it (content type, original, copy, what the comparison must find lost):
# true equivalences find nothing, and real losses stay found.
MAIN = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
VML = 'xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office"'
DRAWING = ('xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" '
           'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"')
CHART = ('xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" '
         'xmlns:c15="http://schemas.microsoft.com/office/drawing/2012/chart"')
LABEL_EXT = '<c:ext uri="{CE6537A1-D6FC-4f65-9D91-7224C49458BB}">'
DML = 'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"'
SELF_TEST_CASES = [
    ("vmlDrawing",
     '<xml %s><v:shapetype id="_x0000_t202" coordsize="21600,21600" o:spt="202" path="m,l,21600r21600,l21600,xe">'
     '<v:stroke joinstyle="miter"/><v:path gradientshapeok="t" o:connecttype="rect"/></v:shapetype>'
     '<v:shape type="#_x0000_t202" fillcolor="#ffffe1"><v:path o:connecttype="none"/></v:shape></xml>' % VML,
     '<xml %s><v:shape fillcolor="#ffffe1" coordsize="21600,21600" path="m,l,21600r21600,l21600,xe" o:spt="202">'
     '<v:stroke joinstyle="miter"/><v:path o:connecttype="none"/></v:shape></xml>' % VML, []),
    ("vmlDrawing",
     '<xml %s><v:shape fillcolor="#ffffe1"><v:fill type="gradient" color2="#ffffe1"/><v:shadow on="t"/></v:shape>'
     '<v:shape><v:shadow color="black" obscured="t"/></v:shape></xml>' % VML,
     '<xml %s><v:shape fillcolor="#ffffe1"/><v:shape/></xml>' % VML,
     ["fill", "fill@type", "fill@color2", "shadow", "shadow@on"]),
    ("vmlDrawing",
     '<xml %s><v:shape><v:fill color2="#ffffe1"/><v:fill type="gradient" color2="#ff0000"/></v:shape></xml>' % VML,
     '<xml %s><v:shape><v:fill type="gradient"/></v:shape></xml>' % VML,
     ["fill@color2"]),
    # Filled, stroked, flat ends and a solid fill said or unsaid; a stroke's colour on the shape. Turned
    # off against the default, or a gradient turned solid, they are lost.
    ("vmlDrawing",
     '<xml %s><v:shape filled="t" stroked="t"><v:fill type="solid" color="#ffffe1"/>'
     '<v:stroke color="black" endcap="flat"/></v:shape>'
     '<v:shape style="top:1pt" stroked="f" filled="f"><v:fill type="gradient" color2="red"/>'
     '<v:stroke joinstyle="round" endcap="round"/></v:shape></xml>' % VML,
     '<xml %s><v:shape fillcolor="#ffffe1" strokecolor="#000000"><v:stroke joinstyle="miter"/></v:shape>'
     '<v:shape style="top:1pt"><v:fill color2="red"/><v:stroke joinstyle="round"/></v:shape></xml>' % VML,
     ["shape@stroked", "shape@filled", "fill", "fill@type", "fill@color2", "stroke@endcap"]),
    ("styles+xml",
     '<styleSheet %s><fonts><font><b val="0"/><u val="none"/><vertAlign val="baseline"/><sz val="10"/></font>'
     '<font><b/><i val="1"/><u/><vertAlign val="superscript"/></font></fonts><borders><border>'
     '<start style="none"><color rgb="FFC7C7C7"/></start><end style="thin"><color rgb="FF000000"/></end>'
     '<top/><bottom style="thin"/></border></borders></styleSheet>' % MAIN,
     '<styleSheet %s><fonts><font><sz val="10"/></font><font><b val="1"/></font></fonts><borders><border>'
     '<left/><right style="thin"><color rgb="FF000000"/></right><top/><bottom/></border></borders>'
     '</styleSheet>' % MAIN,
     ["i", "i@val", "u", "u@val", "vertAlign", "vertAlign@val", "bottom", "bottom@style"]),
    ("worksheet+xml",
     '<worksheet %s><sheetPr><outlinePr summaryBelow="1" summaryRight="1"/><pageSetUpPr/></sheetPr>'
     '<printOptions gridLinesSet="true"/><pageSetup usePrinterDefaults="1"/></worksheet>' % MAIN,
     '<worksheet %s/>' % MAIN, []),
    ("worksheet+xml",
     '<worksheet %s><sheetPr><outlinePr summaryBelow="0"/></sheetPr><pageSetup usePrinterDefaults="0" '
     'firstPageNumber="0"/><pageSetup firstPageNumber="3" useFirstPageNumber="1"/></worksheet>' % MAIN,
     '<worksheet %s/>' % MAIN,
     ["worksheet", "sheetPr", "outlinePr", "outlinePr@summaryBelow", "pageSetup", "pageSetup@usePrinterDefaults",
      "pageSetup", "pageSetup@firstPageNumber", "pageSetup@useFirstPageNumber"]),
    ("styles+xml",
     '<styleSheet %s><fonts><font><color indexed="64"/></font></fonts></styleSheet>' % MAIN,
     '<styleSheet %s><fonts><font><color auto="1"/></font></fonts></styleSheet>' % MAIN, []),
    ("worksheet+xml",
     '<worksheet %s><sheetFormatPr defaultRowHeight="15"/><sheetData><row r="7"/><row r="8" spans="1:1"/>'
     '<row r="9" hidden="1"/><row r="1" ht="15"/>'
     '<row r="2" ht="20"/><row r="3" ht="15" customHeight="1"/></sheetData>'
     '<conditionalFormatting sqref="A1"><cfRule type="cellIs" operator="greaterThan" aboveAverage="0" text="" '
     'rank="0"/><cfRule type="aboveAverage" aboveAverage="1"/><cfRule type="aboveAverage" aboveAverage="0"/>'
     '<cfRule type="containsText" operator="containsText" text="x"/></conditionalFormatting></worksheet>' % MAIN,
     '<worksheet %s><sheetFormatPr defaultRowHeight="15"/><sheetData><row r="1"/><row r="2"/>'
     '<row r="3" customHeight="1"/></sheetData><conditionalFormatting sqref="A1">'
     '<cfRule type="cellIs" operator="greaterThan"/><cfRule type="aboveAverage"/><cfRule type="aboveAverage"/>'
     '<cfRule type="containsText" operator="containsText"/></conditionalFormatting></worksheet>' % MAIN,
     ["row", "row", "row@r", "row@r", "row@hidden", "row@ht", "row@ht", "cfRule@aboveAverage", "cfRule@text"]),
    ("theme+xml",
     '<a:theme %s><a:gsLst><a:gs pos="0%%"><a:srgbClr val="FF0000"/></a:gs><a:gs pos="35%%"><a:srgbClr '
     'val="FF0000"/></a:gs><a:gs pos="100%%"><a:srgbClr val="FF0000"/></a:gs></a:gsLst></a:theme>' % DML,
     '<a:theme %s><a:gsLst><a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs><a:gs pos="35000"><a:srgbClr '
     'val="FF0000"/></a:gs><a:gs><a:srgbClr val="FF0000"/></a:gs></a:gsLst></a:theme>' % DML,
     ["gs@pos"]),
    ("worksheet+xml",
     '<worksheet %s xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main">'
     '<conditionalFormatting sqref="A1"><cfRule type="dataBar"><dataBar showValue="1" minLength="10" '
     'maxLength="90"><cfvo type="min"/></dataBar></cfRule><cfRule type="dataBar"><dataBar minLength="0" '
     'maxLength="100" showValue="0"><cfvo type="min"/></dataBar></cfRule></conditionalFormatting>'
     '<x14:dataBar minLength="10" maxLength="90" gradient="true" axisPosition="automatic"><cfvo type="min"/>'
     '</x14:dataBar><x14:dataBar minLength="0" maxLength="100" gradient="0" axisPosition="none">'
     '<cfvo type="min"/></x14:dataBar></worksheet>' % MAIN,
     '<worksheet %s xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main">'
     '<conditionalFormatting sqref="A1"><cfRule type="dataBar"><dataBar><cfvo type="min"/></dataBar></cfRule>'
     '<cfRule type="dataBar"><dataBar><cfvo type="min"/></dataBar></cfRule></conditionalFormatting>'
     '<x14:dataBar><cfvo type="min"/></x14:dataBar><x14:dataBar><cfvo type="min"/></x14:dataBar>'
     '</worksheet>' % MAIN,
     ["dataBar@minLength", "dataBar@maxLength", "dataBar@showValue", "dataBar@minLength", "dataBar@maxLength",
      "dataBar@gradient", "dataBar@axisPosition"]),
    ("styles+xml",
     '<styleSheet %s><fills><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="solid">'
     '<fgColor rgb="FFFFFF"/></patternFill></fill><fill><patternFill patternType="solid"><fgColor rgb="808080"/>'
     '</patternFill></fill><fill><patternFill patternType="solid"><fgColor rgb="C0C0C0"/></patternFill></fill>'
     '</fills></styleSheet>' % MAIN,
     '<styleSheet %s><fills><fill><patternFill patternType="none"/></fill><fill><patternFill '
     'patternType="gray125"/></fill><fill><patternFill patternType="solid"><fgColor rgb="FF808080"/>'
     '</patternFill></fill><fill><patternFill patternType="solid"/></fill></fills></styleSheet>' % MAIN,
     ["fgColor", "fgColor@(colour)"]),
    ("worksheet+xml",
     '<worksheet %s><pageMargins left="0.0" right="0.5" top="1" header="0.0"/><conditionalFormatting sqref="A1">'
     '<cfRule type="iconSet"><iconSet iconSet="3TrafficLights1"><cfvo type="min"/></iconSet></cfRule>'
     '<cfRule type="iconSet"><iconSet iconSet="3Arrows"><cfvo type="min"/></iconSet></cfRule>'
     '</conditionalFormatting></worksheet>' % MAIN,
     '<worksheet %s><pageMargins left="0" right="0" top="1" header="0"/><conditionalFormatting sqref="A1">'
     '<cfRule type="iconSet"><iconSet><cfvo type="min"/></iconSet></cfRule><cfRule type="iconSet"><iconSet>'
     '<cfvo type="min"/></iconSet></cfRule></conditionalFormatting></worksheet>' % MAIN,
     ["pageMargins@right", "iconSet@iconSet"]),
    ("worksheet+xml",
     '<worksheet %s><cols><col min="1" max="1" width="9.1" customWidth="1"/><col min="2" max="2" width="9.1" '
     'customWidth="1"/><col min="3" max="4" width="20" hidden="1"/></cols></worksheet>' % MAIN,
     '<worksheet %s><cols><col min="1" max="3" width="9.1" customWidth="1"/></cols></worksheet>' % MAIN,
     ["col", "col@min", "col@max", "col@width", "col@hidden", "col@hidden"]),
    ("comments+xml",
     '<comments %s><commentList><comment><text><t xml:space="preserve">plain</t><t xml:space="preserve"> lead</t>'
     '</text></comment></commentList></comments>' % MAIN,
     '<comments %s><commentList><comment><text><t>plain</t><t> lead</t></text></comment></commentList>'
     '</comments>' % MAIN,
     ["t@space"]),
    # A cell format naming a style format the part does not hold names the Normal style's; a style
    # format it names and loses is lost.
    ("styles+xml",
     '<styleSheet %s><cellStyleXfs><xf/><xf/></cellStyleXfs><cellXfs><xf fontId="1" xfId="1"/>'
     '<xf fontId="1" xfId="7"/><xf fontId="1" xfId="1"/></cellXfs></styleSheet>' % MAIN,
     '<styleSheet %s><cellStyleXfs><xf/><xf/></cellStyleXfs><cellXfs><xf fontId="1" xfId="1"/>'
     '<xf fontId="1" xfId="0"/><xf fontId="1"/></cellXfs></styleSheet>' % MAIN, ["xf@xfId"]),
    # The standard indexed palette written out says nothing; one colour changed in it is a real palette.
    ("styles+xml",
     '<styleSheet %s><colors><indexedColors>%s</indexedColors></colors></styleSheet>' % (
         MAIN, "".join('<rgbColor rgb="00%s"/>' % c for c in DEFAULT_INDEXED_COLOURS)),
     '<styleSheet %s/>' % MAIN, []),
    ("styles+xml",
     '<styleSheet %s><colors><indexedColors>%s</indexedColors></colors></styleSheet>' % (
         MAIN, "".join('<rgbColor rgb="00%s"/>' % c for c in ["123456"] + DEFAULT_INDEXED_COLOURS[1:])),
     '<styleSheet %s/>' % MAIN, ["styleSheet", "colors", "indexedColors"] + ["rgbColor", "rgbColor@(colour)"] * 64),
    ("drawing+xml",
     '<xdr:wsDr %s><xdr:twoCellAnchor><xdr:graphicFrame><xdr:xfrm><a:off x="9525" y="9525"/>'
     '<a:ext cx="48" cy="33"/></xdr:xfrm></xdr:graphicFrame><xdr:sp><xdr:spPr><a:xfrm><a:off x="5" y="0"/>'
     '</a:xfrm></xdr:spPr></xdr:sp></xdr:twoCellAnchor></xdr:wsDr>' % DRAWING,
     '<xdr:wsDr %s><xdr:twoCellAnchor><xdr:graphicFrame><xdr:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/>'
     '</xdr:xfrm></xdr:graphicFrame><xdr:sp><xdr:spPr><a:xfrm><a:off x="0" y="0"/></a:xfrm></xdr:spPr></xdr:sp>'
     '</xdr:twoCellAnchor></xdr:wsDr>' % DRAWING,
     ["wsDr", "twoCellAnchor", "sp", "spPr", "xfrm", "off", "off@x"]),
    ("chart+xml",
     '<c:chartSpace %s><c:dLbls><c:showVal val="1"/><c:showLeaderLines val="0"/><c:extLst>%s'
     '<c15:showLeaderLines val="0"/></c:ext></c:extLst></c:dLbls><c:dLbls><c:showVal val="1"/><c:extLst>%s'
     '<c15:showLeaderLines val="1"/></c:ext></c:extLst></c:dLbls></c:chartSpace>' % (CHART, LABEL_EXT, LABEL_EXT),
     '<c:chartSpace %s><c:dLbls><c:showVal val="1"/><c:showLeaderLines val="0"/></c:dLbls>'
     '<c:dLbls><c:showVal val="1"/></c:dLbls></c:chartSpace>' % CHART,
     ["extLst", "ext", "ext@uri", "showLeaderLines", "showLeaderLines@val"]),
    ("chart+xml",
     '<c:chartSpace %s><c:dLbls><c:showLeaderLines val="1"/><c:extLst>%s<c15:showLeaderLines val="1"/>'
     '</c:ext></c:extLst></c:dLbls><c:dLbls><c:showLeaderLines val="1"/></c:dLbls></c:chartSpace>'
     % (CHART, LABEL_EXT),
     '<c:chartSpace %s><c:dLbls><c:showLeaderLines val="0"/><c:extLst>%s<c15:showLeaderLines val="1"/>'
     '</c:ext></c:extLst></c:dLbls><c:dLbls><c:showLeaderLines val="0"/></c:dLbls></c:chartSpace>'
     % (CHART, LABEL_EXT),
     ["dLbls", "showLeaderLines", "showLeaderLines@val"]),
    ("chart+xml",
     '<c:chartSpace %s><c:ser><c:cat><c:numRef><c:f>S!$A$2:$A$3</c:f><c:numCache><c:formatCode>General'
     '</c:formatCode><c:ptCount val="2"/></c:numCache></c:numRef></c:cat><c:val><c:numRef><c:f>S!$B$2:$B$3'
     '</c:f></c:numRef></c:val></c:ser><c:ser><c:xVal><c:numRef><c:f>S!$A$2:$A$3</c:f><c:numCache>'
     '<c:formatCode>d-mmm</c:formatCode></c:numCache></c:numRef></c:xVal><c:yVal><c:numRef><c:f>S!$B$2:$B$3'
     '</c:f></c:numRef></c:yVal></c:ser></c:chartSpace>' % CHART,
     '<c:chartSpace %s><c:ser><c:cat><c:strRef><c:f>S!$A$2:$A$3</c:f><c:strCache><c:ptCount val="2"/>'
     '</c:strCache></c:strRef></c:cat><c:val><c:strRef><c:f>S!$B$2:$B$3</c:f></c:strRef></c:val></c:ser>'
     '<c:ser><c:xVal><c:strRef><c:f>S!$A$2:$A$3</c:f><c:strCache/></c:strRef></c:xVal></c:ser>'
     '</c:chartSpace>' % CHART,
     ["numRef", "formatCode", "strCache", "yVal", "numRef", "f"]),
]


def biff(*substreams):
    """A workbook stream of substreams given as (BOF kind, [(record id, body), ...])."""
    out = bytearray()
    for kind, records in substreams:
        for rid, body in [(0x0809, struct.pack("<HH", 0x0600, kind) + bytes(12))] + records + [(0x000A, b"")]:
            out += struct.pack("<HH", rid, len(body)) + body
    return bytes(out)


CONDFMT = (0x01B0, bytes(22))
CF_RULE = (0x01B1, bytes(12))
# Pairs of a workbook stream and a copy of it (what the record comparison must find lost): records that
# say nothing are no loss, and a real loss stays found.
BIFF_SELF_TEST_CASES = [
    ("a CONDFMT with no rule after it, a CF with no rule",
     biff((0x10, [CONDFMT, CF_RULE, CF_RULE, CONDFMT, CONDFMT, (0x01B1, b""), (0x0200, bytes(14))])),
     biff((0x10, [CONDFMT, CF_RULE, CF_RULE, (0x0200, bytes(14))])), []),
    ("a rule and its CONDFMT left out",
     biff((0x10, [CONDFMT, CF_RULE, CONDFMT, CF_RULE])), biff((0x10, [CONDFMT, CF_RULE])),
     ["sheet CONDFMT", "sheet CF"]),
    ("a margin given twice, a WINDOW1 in a sheet",
     biff((0x05, [(0x003D, bytes(18))]), (0x10, [(0x0026, bytes(8)), (0x003D, bytes(18)), (0x0026, bytes(8)),
                                                  (0x0083, bytes(2)), (0x0083, bytes(2))])),
     biff((0x05, [(0x003D, bytes(18))]), (0x10, [(0x0026, bytes(8)), (0x0083, bytes(2))])), []),
    ("margins of two sheets, the globals' WINDOW1",
     biff((0x05, [(0x003D, bytes(18))]), (0x10, [(0x0026, bytes(8))]), (0x10, [(0x0026, bytes(8))])),
     biff((0x05, []), (0x10, [(0x0026, bytes(8))]), (0x10, [])),
     ["globals WINDOW1", "sheet LEFTMARGIN"]),
]


def self_test():
    failed = 0
    # A deleted part in the trash folder is no part; a binary part elsewhere is.
    with tempfile.TemporaryDirectory() as folder:
        counts = []
        for number, names in enumerate((["[trash]/0000.dat", "xl/printerSettings/printerSettings1.bin"], [])):
            path = os.path.join(folder, "%d.xlsx" % number)
            with zipfile.ZipFile(path, "w") as package:
                package.writestr("[Content_Types].xml", '<Types xmlns="http://schemas.openxmlformats.org/package/'
                                 '2006/content-types"><Default Extension="bin" ContentType="application/x-bin"/>'
                                 '<Default Extension="dat" ContentType="application/x-dat"/></Types>')
                for name in names:
                    package.writestr(name, b"\0")
            counts.append(read_xlsx(path)["elements"])
        got = sorted(key for (_, key), n, m in losses(counts[0], counts[1]) for _ in range(n - m))
        if got != ["(binary part)"]:
            failed += 1
            print("trash folder: lost %s, expected one binary part" % got)
    # Conditional-format rules: a rule that an extension completes is one rule; a rule the extension
    # alone holds is another. A name of an external book is no defined name of the workbook.
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "rules.xlsx")
        with zipfile.ZipFile(path, "w") as package:
            package.writestr("[Content_Types].xml", '<Types xmlns="http://schemas.openxmlformats.org/package/'
                             '2006/content-types"><Override PartName="/s.xml" ContentType="application/vnd.'
                             'openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName='
                             '"/e.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.'
                             'externalLink+xml"/></Types>')
            package.writestr("e.xml", '<externalLink %s><externalBook><definedNames><definedName name="F"/>'
                             '</definedNames></externalBook></externalLink>' % MAIN)
            package.writestr("s.xml", '<worksheet %s xmlns:x14="%s"><conditionalFormatting sqref="A1">'
                             '<cfRule type="dataBar"><extLst><ext><x14:id>{1}</x14:id></ext></extLst></cfRule>'
                             '</conditionalFormatting><extLst><ext><x14:conditionalFormattings>'
                             '<x14:conditionalFormatting><x14:cfRule type="dataBar" id="{1}"/>'
                             '<x14:cfRule type="iconSet" id="{2}"/></x14:conditionalFormatting>'
                             '</x14:conditionalFormattings></ext></extLst></worksheet>' % (MAIN, X14_NS))
        census = read_xlsx(path)["census"]
        if census["conditional-format rules"] != 2 or census["defined names"] != 0:
            failed += 1
            print("conditional-format rules: %d counted, defined names %d, expected 2 and 0" % (
                census["conditional-format rules"], census["defined names"]))
    for what, original, copy, expected in BIFF_SELF_TEST_CASES:
        (before, _), (after, _) = count_biff(original), count_biff(copy)
        found = sorted("%s %s" % key for key, n, m in losses(before, after) for _ in range(n - m)
                       if key[1] not in IGNORED_RECORDS)
        if found != sorted(expected):
            failed += 1
            print("%s: lost %s, expected %s" % (what, found, sorted(expected)))
    # Names: a name that only lets formulas call a macro function, and one that defines nothing, are
    # not counted; one with a function category, a procedure's name and a name with a formula are.
    def name(flags, cce):
        return (0x0018, struct.pack("<HBBHHHBBBB", flags, 0, 3, cce, 0, 0, 0, 0, 0, 0) + b"one" + bytes(cce))
    names = biff((0x05, [name(0x000E, 0), name(0x001E, 0), name(0x038E, 0), name(0x000C, 0), name(0x0000, 3),
                         name(0x0000, 0), name(0x0001, 0)]))
    records, census = count_biff(names)
    if census["defined names"] != 3 or records[("globals", "NAME")] != 5:
        failed += 1
        print("names: %d counted, %d records, expected 3 and 5" % (census["defined names"],
                                                                   records[("globals", "NAME")]))
    # A text cell with runs is a cell of the census whatever record holds it.
    rstring = biff((0x10, [(0x00D6, bytes(12))]))
    if count_biff(rstring)[1]["cells"] != 1 or count_biff(biff((0x10, [(0x00FD, bytes(10))])))[1]["cells"] != 1:
        failed += 1
        print("a text cell with runs is not counted as a cell")
    for number, (st, original, copy, expected) in enumerate(SELF_TEST_CASES):
        before, after = collections.Counter(), collections.Counter()
        part_elements(ET.fromstring(original), st, before)
        part_elements(ET.fromstring(copy), st, after)
        found = sorted(key for (_, key), n, m in losses(before, after) for _ in range(n - m))
        if found != sorted(expected):
            failed += 1
            print("case %d (%s): lost %s, expected %s" % (number, st, found, sorted(expected)))
    # A drawing that holds nothing may be left out; one that holds something may not.
    sheet = ('<worksheet %s xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
             '<drawing r:id="rId1"/></worksheet>' % MAIN)
    for links, want in ((frozenset({"rId1"}), []), (frozenset(), ["drawing", "drawing@id", "worksheet"])):
        before, after = collections.Counter(), collections.Counter()
        part_elements(ET.fromstring(sheet), "worksheet+xml", before, links)
        part_elements(ET.fromstring('<worksheet %s/>' % MAIN), "worksheet+xml", after)
        got = sorted(key for (_, key), n, m in losses(before, after))
        if got != want:
            failed += 1
            print("drawing with links %s: lost %s, expected %s" % (sorted(links), got, want))
    # Cells with validation: rules joined over their cells count the same as the rules apart.
    dv = struct.pack("<I", 0) + b"".join(struct.pack("<HB", 1, 0) + b"\0" for _ in range(4)) + \
        struct.pack("<HH", 0, 0) * 2 + struct.pack("<H", 2) + struct.pack("<HHHH", 0, 0, 1, 3) + \
        struct.pack("<HHHH", 4, 5, 0, 0)
    for name, got, want in (("sqref", [sqref_cells("B1 C1 D1"), sqref_cells("B1:D1"), sqref_cells("$A$2:$B$4")],
                             [3, 3, 6]), ("DV record", [dv_cells(dv), dv_cells(dv[:10])], [5, 1])):
        if got != want:
            failed += 1
            print("%s cells: %s, expected %s" % (name, got, want))
    print("%d pairs of parts, %d pairs of workbook streams and seven more cases, %d not as expected" % (
        len(SELF_TEST_CASES), len(BIFF_SELF_TEST_CASES), failed))
    return 1 if failed else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    parser = argparse.ArgumentParser()
    parser.add_argument("--driver", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--timeout", type=int, default=300)
    parser.add_argument("--details")
    parser.add_argument("--make", action="store_true")
    parser.add_argument("--xls", action="store_true", help="save each .xlsx as .xls too (census only)")
    parser.add_argument("--reuse", action="store_true", help="compare the copies already in OUT again")
    parser.add_argument("--strict", action="store_true", help="exit 1 when anything was found")
    parser.add_argument("inputs", nargs="*")
    args = parser.parse_args()
    # The driver runs from the copies' folder: a path relative to here would not reach it.
    args.driver = os.path.abspath(args.driver)
    if not os.access(args.driver, os.X_OK):
        print("no driver at %s (build the xlsx_resave target)" % args.driver, file=sys.stderr)
        return 2
    os.makedirs(os.path.join(args.out, "copies"), exist_ok=True)
    inputs = list(args.inputs)
    if args.make:
        here = os.path.dirname(os.path.abspath(__file__))
        made = os.path.join(args.out, "made")
        subprocess.run(["/usr/bin/python3", os.path.join(here, "sweep_make_books.py"), made], check=True)
        inputs.append(made)
    files = gather(inputs)
    if not files:
        print("no workbooks", file=sys.stderr)
        return 2
    results = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = {pool.submit(sweep_one, args, f, i): f for i, f in enumerate(files)}
        for fut in concurrent.futures.as_completed(futures):
            f = futures[fut]
            try:
                results[f] = fut.result()
            except Exception as e:
                results[f] = ([("sweep", "sweep error", "%s: %s" % (type(e).__name__, e))], 0)
    table = collections.Counter()
    files_with = collections.defaultdict(set)
    total_copies = 0
    for f, (findings, copies) in results.items():
        total_copies += copies
        for road, kind, detail in findings:
            table[(road, kind)] += 1
            files_with[(road, kind)].add(f)
    print("files %d, copies %d, files with no finding %d" % (
        len(files), total_copies, sum(1 for fs in results.values() if not fs[0])))
    print("%-10s %-26s %8s %6s" % ("road", "finding", "findings", "files"))
    for (road, kind), n in sorted(table.items()):
        print("%-10s %-26s %8d %6d" % (road, kind, n, len(files_with[(road, kind)])))
    if args.details:
        with (open(args.details, "w") if args.details != "-" else sys.stdout) as out:
            for f in sorted(results):
                for road, kind, detail in results[f][0]:
                    out.write("%s\t%s\t%s\t%s\n" % (f, road, kind, detail))
    return 1 if args.strict and table else 0


if __name__ == "__main__":
    sys.exit(main())
