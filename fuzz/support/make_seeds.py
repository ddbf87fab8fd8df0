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


def pxl_file(wide):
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
    b += bytes([125]) + (word(0) + word(0) + word(0x900) + word(0) + bytes([1]) if wide else word(0) + word(30 | 0x4000) + word(0))
    b += bytes([4]) + word(0) + bytes([0]) + word(0) + word(3) + pxl_text("abc", wide)
    b += bytes([3]) + word(1) + bytes([0]) + word(0) + dbl(2.5)
    b += bytes([5]) + word(2) + bytes([0]) + word(0) + bytes([1, 0])
    tokens = bytes([0x44, 0x01, 0xC0, 0x00, 0x1E, 0x02, 0x00, 0x05])
    b += bytes([6]) + word(3) + bytes([0]) + word(0) + dbl(5.0) + bytes([0]) + word(len(tokens)) + tokens
    if wide:
        b += bytes([6]) + word(4) + bytes([0]) + word(0) + bytes([0] * 6) + word(0xFFFF) + bytes([0]) + word(4) + bytes([0x44, 0, 0xC0, 0])
        b += bytes([7]) + word(2) + pxl_text("hi", wide)
    b += bytes([62]) + word(0) + bytes([0]) + (word(0) if wide else b"")
    b += bytes([29]) + word(0) + bytes([0]) + word(0) + bytes([0]) + word(0) + bytes([0])
    b += bytes([10])
    return b


put("corpus", "pxl_open", "version10.pxl", pxl_file(False))
put("corpus", "pxl_open", "version20.pxl", pxl_file(True))
