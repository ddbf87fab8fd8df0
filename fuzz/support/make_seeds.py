#!/usr/bin/env python3
"""Writes the seed corpora and saved crash inputs of the project's own fuzz
targets (fuzz/corpus/<name>/, fuzz/crashes/<name>/). Each input is the bytes
its target reads: usually a selector byte, then the text or record.
Run from anywhere; files are overwritten, others left alone."""
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def put(kind, target, name, data):
    folder = os.path.join(ROOT, kind, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def word(v):
    return struct.pack("<H", v & 0xFFFF)


def dbl(v):
    return struct.pack("<d", v)


def dxf_body(*props):
    body = bytearray(18)
    body[0:2] = b"\x8d\x08"
    body[12] = 3
    for ptype, value in props:
        body += word(ptype) + word(4 + len(value)) + value
    body[16:18] = word(len(props))
    return bytes(body)


# --- json -------------------------------------------------------------------
for i, text in enumerate([
        '{"a":1,"b":[true,false,null],"c":{"d":"e\\u00e9\\n"}}',
        '[1.50,1e2,-0.0,123456789012345678901234567890,-1E-400]',
        '"\\ud83d\\ude00 \\u0000"', '  {"dup":1,"dup":2}  ', '[[[[[]]]]]']):
    put("corpus", "json", "seed%d.json" % i, text)

# --- sse_stream (first byte: piece size) -------------------------------------
put("corpus", "sse_stream", "responses.txt", b"\x03" + (
    'data: {"type":"response.output_text.delta","delta":"Sco"}\n\n'
    'data: {"type":"response.output_text.delta","delta":"re: 3 \xc3\xa9"}\r\n\r\n'
    'data: {"type":"response.completed"}\n\ndata: [DONE]\n').encode("latin-1"))
put("corpus", "sse_stream", "chat.txt", b"\x00" + (
    'data: {"choices":[{"delta":{"content":"Hel"}}]}\n'
    'data: {"choices":[{"delta":{"content":"lo"}}]}\n\ndata: [DONE]\n').encode())
put("corpus", "sse_stream", "error.txt", b"\x07" + b'event: error\ndata: {"type":"error","message":"bad"}\n')

# --- responses_reply (first byte: bit 0 messages list, else reply) -------------
put("corpus", "responses_reply", "reply.json", b"\x00" + (
    '{"output":[{"type":"message","content":[{"type":"output_text","text":"one"},'
    '{"type":"refusal","reason":"no"}]}],"output_text":[1.50," x "]}').encode())
put("corpus", "responses_reply", "messages.json", b"\x01" + (
    '[{"role":"system","content":"\u63a1\u70b9"},{"role":"assistant","content":1e2},{"content":"x"}]').encode())

# --- xml_encoding (first byte: mode) -------------------------------------------
put("corpus", "xml_encoding", "utf8.xml", b"\x00<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>")
put("corpus", "xml_encoding", "latin1.xml", b"\x00<?xml version='1.0' encoding='iso-8859-1'?><a>\xe9</a>")
put("corpus", "xml_encoding", "utf16.xml",
    b"\x00\xff\xfe" + "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>".encode("utf-16-le"))
put("corpus", "xml_encoding", "unknown.xml", b"\x01<?xml version=\"1.0\" encoding=\"x-nothing\"?><a/>")

# --- text_codecs (first byte: bit 0 ASCII text, (b % 6) // 2 and bit 7 choose) ---
put("corpus", "text_codecs", "base64.txt", b"\x01SGVsbG8gV29ybGQ=\r\nAA==")
put("corpus", "text_codecs", "base64_client.txt", b"\x81SGVsbG8=")
put("corpus", "text_codecs", "uri.txt", b"\x03a%20b%C3%A9%zz/c/../d.xml")
put("corpus", "text_codecs", "iso_date.txt", b"\x052024-01-02T06:00:00.1234567+05:30")
put("corpus", "text_codecs", "iso_client.txt", b"\x852024-02-29T23:59:59.999Z")

# --- date_text (mode: locale in bits 0-1, bit 6 exact, bit 7 ASCII; styles) -----
for i, text in enumerate(["2024-01-02 13:05", "1/2/2024 1:05:00 PM", "2. Januar 2024", "13:05:07.123",
                          "2024\u5e741\u67082\u65e5", "Tuesday, January 2, 2024 1:05:00 PM"]):
    put("corpus", "date_text", "seed%d.txt" % i, bytes([i % 4, 0x0F]) + text.encode("utf-16-le"))

# --- number_text (mode, 8 bytes of a double, high byte first, then text) --------
def number(mode, value, text):
    return bytes([mode]) + struct.pack(">d", value) + text.encode("latin-1")

put("corpus", "number_text", "format.txt", number(1, 1234.5, "{0:0.00} {1:X8} {2} {3} {4} {{x}}"))
put("corpus", "number_text", "pattern.txt", number(5, -1234.5678, "#,##0.00;(#,##0.00);\"zero\""))
put("corpus", "number_text", "scientific.txt", number(5, 0.000123, "0.00E+00"))
put("corpus", "number_text", "parse.txt", number(9, 0, " -1.5e-3 "))
put("corpus", "number_text", "roundtrip.txt", number(13, 0.1 + 0.2, ""))
put("crashes", "number_text", "scientific_70_decimals.txt", number(5, 1.5, "0." + "0" * 70 + "E+0"))
put("crashes", "number_text", "string_format_70_decimals.txt", number(1, 1.5, "{0:0." + "0" * 70 + "E+0}"))

# --- settings_files (mode, then the file) ---------------------------------------
put("corpus", "settings_files", "utf8_bom.txt", b"\x00\xef\xbb\xbf\xe6\x8e\xa1\xe7\x82\xb9\r\n")
put("corpus", "settings_files", "shift_jis.txt", b"\x01\x8d\xcc\x93\x5f")
put("corpus", "settings_files", "utf16.txt", b"\x02\xff\xfea\x00b\x00")

# --- format_records (kind % 7, then the record) ----------------------------------
put("corpus", "format_records", "font.bin", b"\x00" + bytes([0xC8, 0, 0, 0, 0xFF, 0x7F, 0x90, 1, 0, 0, 0, 0, 0, 0, 5, 1])
    + "Arial".encode("utf-16-le"))
put("corpus", "format_records", "format.bin", b"\x01" + word(164) + word(4) + b"\x000.00")
put("corpus", "format_records", "style_user.bin", b"\x02" + word(0x15) + word(4) + b"\x00Mine")
put("corpus", "format_records", "style_builtin.bin", b"\x02" + bytes([0x10, 0x80, 3, 0xFF]))
put("corpus", "format_records", "xf_section.bin", b"\x03\x01\x01\x02" + bytes([0x01, 0x80, 0x01, 0x00]))
put("corpus", "format_records", "dxf.bin", b"\x04" + dxf_body(
    (0x01, bytes([5, 255, 0, 0, 255, 0, 0, 255])), (0x05, bytes([7, 4, 0x00, 0x40, 0, 0, 0, 255])),
    (0x18, word(5) + "Arial".encode("utf-16-le")), (0x26, word(10) + word(4) + "0.0%".encode("utf-16-le"))))
put("corpus", "format_records", "gradient_ext.bin", b"\x05" + word(1) + word(0) + dbl(0) + dbl(0.25) + dbl(0.75)
    + dbl(0.25) + dbl(0.75) + word(2) + word(0)
    + word(2) + bytes([1, 2, 3, 0]) + dbl(0) + dbl(0.5) + word(3) + bytes([4, 0, 0, 0]) + dbl(1) + dbl(-0.25))
put("corpus", "format_records", "palette.bin", b"\x06" + word(2) + bytes([255, 0, 0, 0, 0, 255, 0, 0]))

nan = struct.pack("<Q", 0x7FF8000000000000)
linear_nan = word(0) + word(0) + nan + bytes(32)
put("crashes", "format_records", "xf_outline_style_on_normal.bin", b"\x03\x00\x01\x02" + bytes([0x00, 0x80, 0x02, 0x00]))
put("crashes", "format_records", "xf_two_outlines_one_xf.bin",
    b"\x03\x01\x02\x02" + bytes([0x01, 0x80, 0x01, 0x00]) + b"\x02" + bytes([0x01, 0x80, 0x02, 0x00]))
put("crashes", "format_records", "style_count_without_text.bin", b"\x02" + bytes([0x09, 0x00, 0x1E, 0x00]))
put("crashes", "format_records", "format_300_characters.bin", b"\x01" + word(164) + word(300) + b"\x00" + b"0" * 300)
put("crashes", "format_records", "dxf_font_colour_tint.bin",
    b"\x04" + dxf_body((0x05, bytes([5, 255, 0x00, 0x40, 0x40, 0x80, 0xC0, 255]))))
put("crashes", "format_records", "dxf_gradient_nan_angle.bin", b"\x04" + dxf_body((0x03, linear_nan)))
put("crashes", "format_records", "xf_ext_gradient_nan_angle.bin", b"\x05" + linear_nan + word(0) + word(0))
put("crashes", "format_records", "dxf_stop_colour_type_4.bin", b"\x04" + dxf_body(
    (0x03, word(0) + word(0) + dbl(45) + bytes(32)),
    (0x04, word(0) + dbl(0.5) + bytes([9, 0, 0, 0, 0x12, 0x34, 0x56, 255]))))

# Found by fuzzing: an offset of 60 minutes, which the client's ISO reader
# documents as a conversion error rather than "no date".
put("corpus", "text_codecs", "iso_offset_minutes_60.txt", b"\xfb2024-01:60")

# Pocket Excel files (one-byte ids, fixed parts by the record table): a
# version 1.0 file with 8-bit texts and a version 2.0 file with a formula,
# its text result and a name.
def pxl_text(s, wide):
    return s.encode("utf-16-le") if wide else s.encode("latin-1")


def pxl_file(wide, at_limits=False):
    """A small Pocket Excel workbook; at_limits writes a row and a cell a second
    time, a cell at the last row and column, and the window and selection
    there."""
    v = 271 if wide else 9
    b = bytes([9]) + word(v) + word(5)
    b += bytes([49]) + word(200) + word(0) + bytes([0x80, 0]) + word(400) + word(0) + bytes(4) + bytes([5]) + pxl_text("Arial", wide)
    b += bytes([30, 4]) + pxl_text("0.00", wide)
    b += bytes([224]) + word(0) + word(233) + bytes(4) + word(2) + bytes([0x10, 0x05]) + word(0xFF) + word(2) + bytes([0x80] * 4) + word(0)
    b += bytes([133, 0, 2]) + pxl_text("S1", wide)
    if wide:
        b += bytes([24]) + word(0) + bytes([1]) + word(4) + word(0xFFFF) + pxl_text("N", wide) + bytes([0x24, 0, 0, 0])
    b += bytes([61]) + word(0) + word(0) + bytes([10])
    b += bytes([9]) + word(v) + word(0x10)
    b += bytes([8]) + word(0) + word(20) + word(0) + word(0)
    if at_limits:
        b += bytes([8]) + word(0) + word(30) + word(0) + word(0)
    b += bytes([125]) + (word(0) + word(0) + word(0x900) + word(0) + bytes([1]) if wide else word(0) + word(30 | 0x4000) + word(0))
    b += bytes([4]) + word(0) + bytes([0]) + word(0) + word(3) + pxl_text("abc", wide)
    b += bytes([3]) + word(1) + bytes([0]) + word(0) + dbl(2.5)
    if at_limits:
        b += bytes([3]) + word(1) + bytes([0]) + word(0) + dbl(7.5)
        b += bytes([3]) + word(0xFFFF) + bytes([0xFF]) + word(0) + dbl(9.0)
    b += bytes([5]) + word(2) + bytes([0]) + word(0) + bytes([1, 0])
    tokens = bytes([0x44, 0x01, 0xC0, 0x00, 0x1E, 0x02, 0x00, 0x05])
    b += bytes([6]) + word(3) + bytes([0]) + word(0) + dbl(5.0) + bytes([0]) + word(len(tokens)) + tokens
    if wide:
        b += bytes([6]) + word(4) + bytes([0]) + word(0) + bytes([0] * 6) + word(0xFFFF) + bytes([0]) + word(4) + bytes([0x44, 0, 0xC0, 0])
        b += bytes([7]) + word(2) + pxl_text("hi", wide)
    last_row, last_col = (0xFFFF, 0xFF) if at_limits else (0, 0)
    b += bytes([62]) + word(last_row) + bytes([last_col]) + (word(0) if wide else b"")
    b += bytes([29]) + word(0) + bytes([0]) + word(last_row) + bytes([last_col]) + word(last_row) + bytes([last_col])
    b += bytes([10])
    return b


put("corpus", "pxl_open", "version10.pxl", pxl_file(False))
put("corpus", "pxl_open", "version20.pxl", pxl_file(True))
put("corpus", "pxl_open", "positions_at_limits.pxl", pxl_file(True, True))


# Whole files read through the workbook object, behind the selector bytes of
# their targets: copies of the test fixtures and corpus files that peers wrote.
TESTS = os.path.join(ROOT, "..", "tests")


def fixture(path):
    with open(os.path.join(TESTS, path), "rb") as f:
        return f.read()


def own_seed(target, name):
    with open(os.path.join(ROOT, "corpus", target, name), "rb") as f:
        return f.read()


xls_gnumeric = fixture("fixtures/xls_writeback_gnumeric.xls")
xls_libreoffice = fixture("fixtures/xls_writeback_libreoffice.xls")
xls_3d = own_seed("xls_open", "3dFormulas.xls")
xls95 = fixture("fixtures/xls95_gnumeric.xls")
biff2 = own_seed("xls2_4_open", "biff2_sheet.xls")
biff4 = own_seed("xls2_4_open", "biff4_pictures.xls")
xlsx_comments = own_seed("xlsx_open", "comments_openpyxl.xlsx")
xlsx_metadata = own_seed("xlsx_open", "cell_metadata.xlsx")
xlsx_props = fixture("fixtures/xlsx_doc_props.xlsm")
xls_props = fixture("fixtures/xls_props_libreoffice.xls")
pxl20 = pxl_file(True)
csv_text = "Name,Score,Note\r\nAna,3,\"good, clear\"\r\nBo,1.5,\"said \"\"no\"\"\"\r\n"

# --- workbook_open (bit 1 read cells; save and reopen as .xls and .xlsx (bit 0), --
# --- Pocket Excel (bit 2), text (bit 3), .xlsm (bit 4)) ---------------------------
for mode, name, data in [(1, "gnumeric.xls", xls_gnumeric), (7, "formulas3d.xls", xls_3d), (1, "xls95.xls", xls95),
                         (3, "biff2.xls", biff2), (1, "biff4_pictures.xls", biff4), (3, "comments.xlsx", xlsx_comments),
                         (1, "metadata.xlsx", xlsx_metadata), (0x11, "doc_props.xlsm", xlsx_props), (0x0F, "pocket.pxl", pxl20),
                         (0, "default_password.xlsx", fixture("fixtures/encrypted/standard_default_password.xlsx")),
                         (0x0B, "scores.csv", csv_text.encode()),
                         (1, "tabs_utf16.txt", b"\xff\xfe" + "a\tb\r\n1\t\u00e9\r\n".encode("utf-16-le"))]:
    put("corpus", "workbook_open", name, bytes([mode]) + data)

# --- xls_password (password up to a NUL, then the file) --------------------------
put("corpus", "xls_password", "rc4_libreoffice.xls", b"Tr0ub4dor\0" + fixture("fixtures/encrypted/libreoffice_password.xls"))
put("corpus", "xls_password", "rc4_cryptoapi.xls", b"freedom\0" + fixture("fixtures/encrypted/excel_cryptoapi_freedom.xls"))
put("corpus", "xls_password", "wrong_password.xls", b"Freedom\0" + fixture("fixtures/encrypted/libreoffice_password.xls"))
put("corpus", "xls_password", "plain.xls", b"\0" + xls_libreoffice)

# --- text_open (encoding, delimiter, first cell, then the text) -------------------
for i, (mode, delim, text) in enumerate([
        (0x00, 0, b"\xef\xbb\xbf" + csv_text.encode()), (0x18, 1, "x;y\r\n\u00e9;2,5\r\n".encode("utf-8")),
        (0x0A, 2, b"\xff\xfe" + "a\tb\r\n\u63a1\t1\r\n".encode("utf-16-le")),
        (0x03, 0, b"\xfe\xff" + "a,b\n1,2\n".encode("utf-16-be")),
        (0x04, 3, "caf\u00e9|\u20ac|3\r\n".encode("cp1252")), (0x15, 2, "\u63a1\u70b9\t5\r\n".encode("shift_jis")),
        (0x16, 0, "\u03b1,\u03b2\r\n".encode("iso-8859-7")), (0x1F, 0, b"\"open quote,1\r\n2,3")]):
    put("corpus", "text_open", "seed%d.txt" % i, bytes([mode, delim, 0x00 if i % 2 else 0x09]) + text)

# --- clipboard_paste (insert mode and flags, row, column, then the data) ----------
for mode, row, col, name, data in [(0x02, 1, 0, "gnumeric.xls", xls_gnumeric), (0x13, 3, 2, "formulas3d.xls", xls_3d),
                                   (0x0C, 0, 4, "libreoffice.xls", xls_libreoffice), (0x15, 2, 2, "comments.xlsx", xlsx_comments),
                                   (0x10, 0, 0, "scores.csv", csv_text.encode())]:
    put("corpus", "clipboard_paste", name, bytes([mode, row, col]) + data)

# --- macro_removal (bit 0 macros, bit 1 properties, bit 2 set one; the file) ------
for mode, name, path in [(0, "simple_macro.xls", "corpus/poi/SimpleMacro.xls"), (5, "square_macro.xls", "corpus/poi/SquareMacro.xls"),
                         (1, "simple_macro.xlsm", "corpus/poi/SimpleMacro.xlsm"), (6, "doc_props.xlsm", "fixtures/xlsx_doc_props.xlsm"),
                         (2, "props_libreoffice.xls", "fixtures/xls_props_libreoffice.xls"),
                         (4, "props_gnumeric.xls", "fixtures/xls_props_gnumeric.xls")]:
    put("corpus", "macro_removal", name, bytes([mode]) + fixture(path))

# --- kept_parts (bit 0 add a custom XML part, bit 1 remove the first; the file) ---
for mode, name, data in [(0, "doc_props.xlsm", xlsx_props), (3, "doc_props_swap.xlsm", xlsx_props),
                         (1, "comments.xlsx", xlsx_comments), (2, "properties.xlsx", fixture("fixtures/xlsx_chart_sheets/properties.xlsx"))]:
    put("corpus", "kept_parts", name, bytes([mode]) + data)

# --- virtual_read (steering, the cell it turns at, then the file) -----------------
for mode, turn, name, data in [(0, 0, "gnumeric.xls", xls_gnumeric), (1, 3, "formulas3d.xls", xls_3d), (2, 5, "libreoffice.xls", xls_libreoffice),
                               (4, 2, "xls95.xls", xls95), (0, 0, "biff2.xls", biff2), (2, 1, "biff4_pictures.xls", biff4),
                               (0, 0, "props.xls", xls_props)]:
    put("corpus", "virtual_read", name, bytes([mode, turn]) + data)

# --- file_opened_save (bit 0 delete the file, bit 1 ask for the pictures, bit 2 change the file, bit 3 .xlsm too; the file) ---
# A package opened from a file leaves its parts of 64 KiB or more in it: the
# seeds are small packages whose pictures and charts are made that large by
# a private PNG chunk of zeros and a run of spaces in the chart's markup (the
# members are deflated, so the files stay small).
import io
import zipfile
import zlib


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def padded_png(png, size):
    end = png.rindex(b"IEND") - 4
    return png[:end] + png_chunk(b"prVt", bytes(size)) + png[end:]


def padded_package(data, size):
    source = zipfile.ZipFile(io.BytesIO(data))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as package:
        for info in source.infolist():
            member = source.read(info.filename)
            if info.filename.startswith("xl/media/") and info.filename.endswith(".png"):
                member = padded_png(member, size)
            elif info.filename.startswith("xl/charts/chart"):
                member = member.replace(b"?>", b"?>" + b" " * size, 1)
            package.writestr(zipfile.ZipInfo(info.filename, date_time=(2024, 1, 1, 0, 0, 0)), member,
                             compress_type=zipfile.ZIP_DEFLATED)
    return out.getvalue()


for mode, name, path in [(8, "picture_and_chart.xlsx", "fixtures/drawings_xlsxwriter.xlsx"),
                         (3, "chart_sheet_parts.xlsx", "fixtures/kept_content/chart_sheet_parts.xlsx"),
                         (1, "kept_chart.xlsx", "fixtures/kept_content/kept_chart.xlsx"),
                         (2, "shapes.xlsx", "fixtures/changed_drawing/shapes.xlsx"),
                         (4, "new_pictures.xlsx", "fixtures/model_drawings/new_pictures.xlsx")]:
    put("corpus", "file_opened_save", name, bytes([mode]) + padded_package(fixture(path), 70000))


# --- ole2_rewrite crashes: a compound file whose header sets the mini-stream cutoff near 4 GB -----
def with_mini_cutoff(data, cutoff):
    return data[:56] + struct.pack("<I", cutoff) + data[60:]


put("crashes", "ole2_rewrite", "mini_stream_cutoff_near_4gb.xls",
    with_mini_cutoff(own_seed("ole2_rewrite", "xls_api_libreoffice.xls"), 0xFFFFF000))


# --- rows and cells written twice, positions at the format's limits ------------------
# A sheet part that writes a row again, or a cell again within its row, with a
# table's structured references in the repeated cells; and every position a
# sheet holds at the last row and column (one .xlsx, one .xls patched in place).
def package(parts):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as zf:
        for name, text in parts:
            zf.writestr(zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0)), text, compress_type=zipfile.ZIP_DEFLATED)
    return out.getvalue()


MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships"
SHEET_CT = "application/vnd.openxmlformats-officedocument.spreadsheetml."


def one_sheet_book(sheet_xml, table_xml=None):
    def rels(target, kind):
        return ('<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/%s" Target="%s"/></Relationships>'
                % (PKG_REL_NS, REL_NS, kind, target))
    types = ('<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
             '<Default Extension="xml" ContentType="application/xml"/>'
             '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
             '<Override PartName="/xl/workbook.xml" ContentType="%ssheet.main+xml"/>'
             '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="%sworksheet+xml"/>' % (SHEET_CT, SHEET_CT))
    parts = [("_rels/.rels", rels("xl/workbook.xml", "officeDocument")),
             ("xl/workbook.xml", '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="S" sheetId="1" r:id="rId1"/>'
              '</sheets></workbook>' % (MAIN_NS, REL_NS)),
             ("xl/_rels/workbook.xml.rels", rels("worksheets/sheet1.xml", "worksheet")),
             ("xl/worksheets/sheet1.xml", sheet_xml)]
    if table_xml:
        types += '<Override PartName="/xl/tables/table1.xml" ContentType="%stable+xml"/>' % SHEET_CT
        parts += [("xl/worksheets/_rels/sheet1.xml.rels", rels("../tables/table1.xml", "table")),
                  ("xl/tables/table1.xml", table_xml)]
    return package([("[Content_Types].xml", types + "</Types>")] + parts)


twice_sheet = (
    '<worksheet xmlns="%s" xmlns:r="%s"><sheetData>'
    '<row r="1"><c r="A1" t="inlineStr"><is><t>a</t></is></c><c r="B1" t="inlineStr"><is><t>b</t></is></c></row>'
    '<row r="2"><c r="A2"><v>3</v></c><c r="B2"><f>[@a]*2</f><v>6</v></c><c r="B2"><f>[@a]+T1[[#This Row],[a]]</f></c></row>'
    '<row r="2"><c r="A2"><v>4</v></c><c r="B2"><f t="shared" ref="B2:B4" si="0">[@a]</f></c></row>'
    '<row r="3"><c r="A3"><v>5</v></c><c r="B3"><f t="shared" si="0"/></c><c r="C3"><f t="array" ref="C3:C4">A3:A4</f></c></row>'
    '<row r="4"><c r="A4"><v>6</v></c><c r="B4"><f t="shared" si="0"/></c><c r="C4"><f>[@b]</f><v>1</v></c></row>'
    '<row r="3"><c r="B3"><v>7</v></c></row>'
    '</sheetData><tableParts count="1"><tablePart r:id="rId1"/></tableParts></worksheet>' % (MAIN_NS, REL_NS))
twice_table = ('<table xmlns="%s" id="1" name="T1" displayName="T1" ref="A1:B4" headerRowCount="1">'
               '<tableColumns count="2"><tableColumn id="1" name="a"/><tableColumn id="2" name="b"/></tableColumns>'
               '</table>' % MAIN_NS)
limits_sheet = (
    '<worksheet xmlns="%s" xmlns:r="%s"><dimension ref="A1:XFD1048576"/>'
    '<sheetViews><sheetView workbookViewId="0" topLeftCell="XFD1048576"><pane xSplit="16383" ySplit="1048575" '
    'topLeftCell="XFD1048576" activePane="bottomRight" state="frozen"/><selection pane="bottomRight" '
    'activeCell="XFD1048576" sqref="XFD1048576 A1:XFD1"/></sheetView></sheetViews>'
    '<cols><col min="16384" max="16384" width="9" customWidth="1"/></cols><sheetData>'
    '<row r="1"><c r="XFD1"><v>1</v></c></row>'
    '<row r="1048576"><c r="A1048576"><v>2</v></c><c r="XFD1048576"><f>XFD1+A1048576</f><v>3</v></c></row>'
    '</sheetData><mergeCells count="1"><mergeCell ref="XFC1048575:XFD1048576"/></mergeCells>'
    '<conditionalFormatting sqref="XFD1:XFD1048576"><cfRule type="cellIs" priority="1" operator="greaterThan">'
    '<formula>XFD1048576</formula></cfRule></conditionalFormatting>'
    '<dataValidations count="1"><dataValidation type="whole" sqref="A1048576:XFD1048576"><formula1>0</formula1>'
    '</dataValidation></dataValidations></worksheet>' % (MAIN_NS, REL_NS))
rows_and_cells_twice = one_sheet_book(twice_sheet, twice_table)
positions_at_limits = one_sheet_book(limits_sheet)


def xls_patched(path, patch):
    """A corpus .xls with its Workbook stream's record bodies patched in place."""
    import olefile
    import shutil
    import tempfile
    source = os.path.join(TESTS, path)
    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, "copy.xls")
        shutil.copyfile(source, copy)
        stream = bytearray(olefile.OleFileIO(copy).openstream("Workbook").read())
        records, p = [], 0
        while p + 4 <= len(stream):
            rid, size = struct.unpack_from("<HH", stream, p)
            records.append((rid, p + 4, size))
            p += 4 + size
        patch(stream, records)
        with olefile.OleFileIO(copy, write_mode=True) as ole:
            ole.write_stream("Workbook", bytes(stream))
        with open(copy, "rb") as f:
            return f.read()


def xls_limits_and_twice(stream, records):
    cells = [r for r in records if r[0] in (0x0203, 0x00FD, 0x027E, 0x0201, 0x0204, 0x0006)]
    rows = [r for r in records if r[0] == 0x0208]
    for first, second in zip(cells, cells[1:]):  # the second cell of a row written at the first one's column
        if stream[first[1]:first[1] + 2] == stream[second[1]:second[1] + 2]:
            stream[second[1] + 2:second[1] + 4] = stream[first[1] + 2:first[1] + 4]
            break
    if len(rows) > 1:  # a row record written twice
        stream[rows[1][1]:rows[1][1] + 2] = stream[rows[0][1]:rows[0][1] + 2]
    for rid, at, size in records:
        if rid == 0x023E and size >= 6:  # the window's first row and column: the last ones
            stream[at + 2:at + 6] = word(0xFFFF) + word(0xFF)
        elif rid == 0x0041 and size >= 8:  # the pane's first row and column
            stream[at + 4:at + 8] = word(0xFFFF) + word(0xFF)
        elif rid == 0x00E5 and size >= 10:  # a merged range to the last row and column
            stream[at + 2:at + 10] = word(0xFFFE) + word(0xFFFF) + word(0xFE) + word(0xFF)


xls_at_limits = xls_patched("corpus/poi/51670.xls", xls_limits_and_twice)
for target, mode in [("workbook_open", b"\x1F"), ("xlsx_open", b""), ("file_opened_save", b"\x00")]:
    put("corpus", target, "rows_and_cells_twice.xlsx", mode + rows_and_cells_twice)
    put("corpus", target, "positions_at_limits.xlsx", mode + positions_at_limits)
put("corpus", "workbook_open", "positions_at_limits.xls", b"\x0D" + xls_at_limits)
put("corpus", "xls_open", "positions_at_limits.xls", xls_at_limits)
put("corpus", "virtual_read", "positions_at_limits.xls", b"\x00\x00" + xls_at_limits)
put("corpus", "xls_password", "positions_at_limits.xls", b"\0" + xls_at_limits)


def workbook_stream(data):
    import olefile
    return olefile.OleFileIO(io.BytesIO(data)).openstream("Workbook").read()


put("corpus", "biff_workbook", "positions_at_limits.bin", workbook_stream(xls_at_limits))


def biff2_limits_and_twice(data):
    """The Excel 2.x sheet with its first row and number cell written again, a
    number at the last row and column and past them, and its window and pane
    starting at the last row and column."""
    records, p = [], 0
    while p + 4 <= len(data):
        rid, size = struct.unpack_from("<HH", data, p)
        records.append(data[p:p + 4 + size])
        p += 4 + size
    out = b""
    for record in records:
        rid = struct.unpack_from("<H", record)[0]
        if rid == 0x000A:  # before the EOF
            cell = b"\x00\x00\x00"
            out += struct.pack("<HH", 0x0003, 15) + word(0x3FFF) + word(0xFF) + cell + dbl(4.0)
            out += struct.pack("<HH", 0x0003, 15) + word(0xFFFF) + word(0xFFFF) + cell + dbl(5.0)
            out += struct.pack("<HH", 0x003E, 14) + bytes([0, 1, 1, 1, 1]) + word(0x3FFF) + word(0xFF) + bytes(5)
            out += struct.pack("<HH", 0x0041, 9) + word(0x10) + word(0x10) + word(0xFFFF) + word(0xFFFF) + bytes([3])
        out += record
        if rid in (0x0003, 0x0008):  # a row or number cell written a second time
            out += record
    return out


biff2_at_limits = biff2_limits_and_twice(biff2)
put("corpus", "xls2_4_open", "positions_at_limits.xls", biff2_at_limits)
put("corpus", "workbook_open", "biff2_positions_at_limits.xls", b"\x0D" + biff2_at_limits)
put("corpus", "workbook_open", "positions_at_limits.pxl", b"\x0F" + pxl_file(True, True))
# Text past the last column and row of a sheet: a line of 16,400 fields read
# from the eighth column, and a quoted field that runs over many lines.
text_at_limits = ("1," * 16400 + "\r\n" + "\"" + "a\r\n" * 300 + "\",2\r\n").encode()
put("corpus", "text_open", "positions_at_limits.txt", bytes([0x00, 0, 0x3F]) + text_at_limits)
put("corpus", "workbook_open", "text_positions_at_limits.csv", b"\x0B" + text_at_limits)


# --- sheet entries that call their worksheets charts: the Pocket Excel copy lists them --
def entries_call_charts(stream, records):
    for rid, at, size in records:
        if rid == 0x0085 and size >= 6:
            stream[at + 5] = 0x02


put("crashes", "workbook_open", "sheet_entries_calling_worksheets_charts.bin",
    b"\x04" + xls_patched("fixtures/xls_writeback_libreoffice.xls", entries_call_charts))


# --- validations, conditional formats and allow-edit ranges over deleted cells ("#REF!"), in the body and in
# the 2010 blocks: the whole book, and its sheet part for the readers of sheet parts and of their settings --
deleted_ranges = fixture("fixtures/deleted_ranges/deleted_ranges.xlsx")
put("corpus", "xlsx_open", "deleted_ranges.xlsx", deleted_ranges)
deleted_ranges_sheet = zipfile.ZipFile(io.BytesIO(deleted_ranges)).read("xl/worksheets/sheet1.xml")
put("corpus", "xlsx_sheet_settings", "deleted_ranges_sheet.xml", deleted_ranges_sheet)
put("corpus", "xlsx_sheet_part", "deleted_ranges_sheet.xml", deleted_ranges_sheet)


# --- array formulas and data tables: blocks of several cells, one cell, one at the last columns, beside shared
# formulas and formula texts of many kinds; the seeds of the mutants of array ranges and formula texts --
blocks_sheet = (
    '<worksheet xmlns="%s" xmlns:r="%s"><sheetData>'
    '<row r="1"><c r="A1"><v>1</v></c><c r="B1"><v>2</v></c><c r="C1"><f t="array" ref="C1:D2">A1:B2*2</f><v>2</v></c>'
    '<c r="D1"><v>4</v></c><c r="E1"><f t="array" ref="E1">SUM(A1:A3*B1:B3)</f><v>9</v></c></row>'
    '<row r="2"><c r="A2"><v>3</v></c><c r="B2"><v>4</v></c><c r="C2"><v>6</v></c><c r="D2"><v>8</v></c>'
    '<c r="E2"><f t="shared" ref="E2:E4" si="0">A2&amp;"-"&amp;B2</f><v>3-4</v></c></row>'
    '<row r="3"><c r="A3"><v>5</v></c><c r="B3" t="str"><f>IF(A3&gt;4,"big",{"a","b"})</f><v>big</v></c>'
    '<c r="E3"><f t="shared" si="0"/></c></row>'
    '<row r="4"><c r="E4"><f t="shared" si="0"/></c><c r="F4"><f t="array" ref="F4:H4">TRANSPOSE(A1:A3)</f><v>1</v></c>'
    '<c r="G4"><v>3</v></c><c r="H4"><v>5</v></c></row>'
    '<row r="6"><c r="A6"><f>SUMPRODUCT((A1:A3&gt;1)*B1:B3)+INDEX({1,2;3,4},2,1)+IFERROR(1/0,-1)</f><v>10</v></c>'
    '<c r="B6"><f>_xlfn.LET(_xlpm.x,A1,_xlpm.x*2)+COUNTIF(A1:A3,"&gt;1")+LEN(TEXT(A1,"0.00"))</f><v>8</v></c></row>'
    '<row r="8"><c r="A8"><v>0</v></c><c r="B8"><v>1</v></c><c r="C8"><v>2</v></c></row>'
    '<row r="9"><c r="A9"><v>1</v></c><c r="B9"><f t="dataTable" ref="B9:C10" dt2D="1" r1="A1" r2="B1"/><v>1</v></c>'
    '<c r="C9"><v>2</v></c></row><row r="10"><c r="A10"><v>2</v></c><c r="B10"><v>3</v></c><c r="C10"><v>4</v></c></row>'
    '<row r="12"><c r="B12"><f t="dataTable" ref="B12:B13" dtr="0" r1="A1"/><v>5</v></c></row>'
    '<row r="13"><c r="B13"><v>6</v></c></row>'
    '<row r="15"><c r="XFB15"><f t="array" ref="XFB15:XFD16">1</f><v>1</v></c></row>'
    '</sheetData></worksheet>' % (MAIN_NS, REL_NS))
array_blocks = one_sheet_book(blocks_sheet)
for target, mode in [("workbook_open", b"\x1F"), ("xlsx_open", b""), ("file_opened_save", b"\x00")]:
    put("corpus", target, "array_blocks.xlsx", mode + array_blocks)

# --- formula texts of arrays: constants (ragged, nested, empty), spilled and intersected references, 3-D and
# external references, unions and intersections, errors, unary chains, deep nesting (option byte: xlsx dialect) --
for i, text in enumerate([
        "={1,2;3,4}*{1;2}+{1,2;3}", "=SUM({1,\"a\",TRUE,#N/A;-0,1E+308,-1E-307,\"\"\"\"})",
        "=INDEX(A1:C3 B2:D4,,2)+SUM((A1,B2,C3:D4))", "=A1#+@B1:B3+-+-C1%%",
        "=_xlfn.LET(_xlpm.x,{1,2,3},_xlfn.LAMBDA(_xlpm.y,_xlpm.y*_xlpm.x)(2))",
        "=Sheet1:Sheet3!A1:B2+[1]Sheet1!$XFD$1048576+'S p'!A:A+Sheet2!1:1",
        "=IF(ROW(A1:A4)>2,TRANSPOSE(COLUMN(A1:D1)),#SPILL!)&#CALC!",
        "=" + "(" * 60 + "1" + ")" * 60 + "+" + "SUM(" * 30 + "1" + ")" * 30,
        "=MMULT({1,2;3,4},{1;1})+SUMPRODUCT(--(A1:A9<>\"\"),B1:B9)+N(Table1[[#This Row],[a]])"]):
    put("corpus", "formula_parser", "arrays_%d" % i, b"\x01" + text.encode())
    put("corpus", "formula_tokens", "arrays_%d" % i, b"\x01" + text.encode())
