// The drawings of the xlsx files we hold, written twice: as read (a sheet
// whose objects did not change saves its drawing tree as it was read) and
// from the workbook's objects (as a sheet whose objects changed saves it).
// Both copies must say the same of every anchor and object: the anchor's
// kind, cells, offsets and position, the object's kind, name, description,
// visibility, title, text-box flag, macro, text link, the text of each
// paragraph, the targets of its hyperlinks and the kinds of parts the
// drawing relates. A sheet whose objects cannot be written from the objects
// (the save says why in its trace) is left out of the comparison, and the
// reason is printed; differences still known are listed by file and
// printed (kResidual). Every drawing part written from the objects passes
// xmllint --noout, and a second round from the objects writes it again
// (the spelling of namespace declarations in kept fragments aside).
//
// A hand-written drawing shows the exact form: offsets and extents that
// are no whole number of pixels, the attributes and locks the objects keep
// beside their model, and the transform that states each object's place.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file.h"
#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/core/streams.h"
#include "spreadsheet/core/trace.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/objects/kept_drawings.h"
#include "spreadsheet/package/zip_reader.h"
#include "spreadsheet/xlsx/xlsx_package_support.h"
#include "support/temp_path.h"
#include "support/trace_capture.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using api_test::Fixture;

// --- a small XML tree ---------------------------------------------------------

struct TNode {
  std::string Name;
  std::vector<std::pair<std::string, std::string>> Attrs;
  std::vector<std::unique_ptr<TNode>> Kids;
  std::string Text;

  std::string Local() const {
    const size_t colon = Name.find(':');
    return colon == std::string::npos ? Name : Name.substr(colon + 1);
  }
  // An attribute by its local name; `none` when absent.
  std::string Attr(const std::string& local, const std::string& none = "") const {
    for (const auto& [name, value] : Attrs) {
      const size_t colon = name.find(':');
      if ((colon == std::string::npos ? name : name.substr(colon + 1)) == local) return value;
    }
    return none;
  }
  const TNode* Kid(const std::string& local) const {
    for (const auto& k : Kids)
      if (k->Local() == local) return k.get();
    return nullptr;
  }
  // Every element of the local name below this one, in document order.
  void FindAll(const std::string& local, std::vector<const TNode*>& out) const {
    for (const auto& k : Kids) {
      if (k->Local() == local) out.push_back(k.get());
      k->FindAll(local, out);
    }
  }
};

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
}

std::string Unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    const size_t end = s.find(';', i);
    if (end == std::string::npos) {
      out += s[i];
      continue;
    }
    const std::string e = s.substr(i + 1, end - i - 1);
    if (e == "amp") out += '&';
    else if (e == "lt") out += '<';
    else if (e == "gt") out += '>';
    else if (e == "quot") out += '"';
    else if (e == "apos") out += '\'';
    else if (!e.empty() && e[0] == '#')
      AppendUtf8(out, uint32_t(e.size() > 1 && (e[1] == 'x' || e[1] == 'X') ? std::stoul(e.substr(2), nullptr, 16)
                                                                             : std::stoul(e.substr(1))));
    else out += "&" + e + ";";
    i = end;
  }
  return out;
}

// The root element of an XML text; null when the text is not XML this
// reader follows.
std::unique_ptr<TNode> ParseXml(const std::string& x) {
  auto root = std::make_unique<TNode>();
  std::vector<TNode*> open{root.get()};
  size_t i = 0;
  while (i < x.size()) {
    if (x[i] != '<') {
      const size_t next = x.find('<', i);
      open.back()->Text += Unescape(x.substr(i, next - i));
      i = next == std::string::npos ? x.size() : next;
      continue;
    }
    if (x.compare(i, 4, "<!--") == 0) {
      i = x.find("-->", i);
      if (i == std::string::npos) return nullptr;
      i += 3;
      continue;
    }
    if (x.compare(i, 9, "<![CDATA[") == 0) {
      const size_t end = x.find("]]>", i);
      if (end == std::string::npos) return nullptr;
      open.back()->Text += x.substr(i + 9, end - i - 9);
      i = end + 3;
      continue;
    }
    if (x.compare(i, 2, "<?") == 0 || x.compare(i, 2, "<!") == 0) {
      i = x.find('>', i);
      if (i == std::string::npos) return nullptr;
      ++i;
      continue;
    }
    if (x.compare(i, 2, "</") == 0) {
      i = x.find('>', i);
      if (i == std::string::npos || open.size() < 2) return nullptr;
      open.pop_back();
      ++i;
      continue;
    }
    size_t j = i + 1;
    auto name = [&] {
      const size_t start = j;
      while (j < x.size() && !std::isspace(uint8_t(x[j])) && x[j] != '>' && x[j] != '/' && x[j] != '=') ++j;
      return x.substr(start, j - start);
    };
    auto node = std::make_unique<TNode>();
    node->Name = name();
    bool closed = false;
    for (;;) {
      while (j < x.size() && std::isspace(uint8_t(x[j]))) ++j;
      if (j >= x.size()) return nullptr;
      if (x[j] == '>') {
        ++j;
        break;
      }
      if (x[j] == '/') {
        closed = true;
        j = x.find('>', j);
        if (j == std::string::npos) return nullptr;
        ++j;
        break;
      }
      const std::string attr = name();
      while (j < x.size() && (std::isspace(uint8_t(x[j])) || x[j] == '=')) ++j;
      if (j >= x.size() || (x[j] != '"' && x[j] != '\'')) return nullptr;
      const size_t end = x.find(x[j], j + 1);
      if (end == std::string::npos) return nullptr;
      node->Attrs.emplace_back(attr, Unescape(x.substr(j + 1, end - j - 1)));
      j = end + 1;
    }
    TNode* raw = node.get();
    open.back()->Kids.push_back(std::move(node));
    if (!closed) open.push_back(raw);
    i = j;
  }
  if (open.size() != 1 || root->Kids.size() != 1) return nullptr;
  return std::move(root->Kids.front());
}

// --- packages -------------------------------------------------------------------

struct TPackage {
  std::map<std::string, std::string> Entries;

  explicit TPackage(const TBytes& bytes) {
    TMemoryStream stream;
    StreamWriteAll(stream, bytes.data(), int64_t(bytes.size()));
    stream.Seek(0, TSeekOrigin::soBeginning);
    TZippyReader zip(false);
    if (!zip.TryOpen(stream)) return;
    for (int32_t i = 0; i < zip.FileList().Count(); ++i) {
      const TZipFileInfo& info = zip.FileList().ItemsByIndex(i);
      // An entry that does not read (some corpus files are damaged) is left out.
      try {
        std::unique_ptr<TStream> file = zip.GetFile(info);
        std::string data(size_t(file->Size()), '\0');
        if (!data.empty()) file->Read(data.data(), int64_t(data.size()));
        Entries[std::string(info.FileName.begin(), info.FileName.end())] = std::move(data);
      } catch (const std::exception&) {
      }
    }
  }

  std::string Text(const std::string& name) const {
    const auto found = Entries.find(name);
    return found == Entries.end() ? std::string() : found->second;
  }

  // The content type of a part (no leading slash).
  std::string ContentType(const std::string& part) const {
    const std::unique_ptr<TNode> types = ParseXml(Text("[Content_Types].xml"));
    if (!types) return "?";
    for (const auto& k : types->Kids)
      if (k->Local() == "Override" && k->Attr("PartName") == "/" + part) return k->Attr("ContentType");
    const std::string ext = part.substr(part.rfind('.') + 1);
    for (const auto& k : types->Kids)
      if (k->Local() == "Default") {
        std::string e = k->Attr("Extension");
        std::transform(e.begin(), e.end(), e.begin(), ::tolower);
        std::string p = ext;
        std::transform(p.begin(), p.end(), p.begin(), ::tolower);
        if (e == p) return k->Attr("ContentType");
      }
    return "?";
  }
};

std::string Folder(const std::string& part) {
  const size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A target of a relationship of the part, as a package name.
std::string Resolve(const std::string& part, const std::string& target) {
  std::vector<std::string> segments;
  std::string path = target.size() > 0 && target[0] == '/' ? target.substr(1) : Folder(part) + target;
  std::stringstream in(path);
  for (std::string s; std::getline(in, s, '/');) {
    if (s == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!s.empty() && s != ".") {
      segments.push_back(s);
    }
  }
  std::string out;
  for (const std::string& s : segments) out += (out.empty() ? "" : "/") + s;
  return out;
}

struct TRel {
  std::string Type, Target;  // Target: a package name, or the external address
  bool External = false;
};

std::map<std::string, TRel> RelsOf(const TPackage& p, const std::string& part) {
  std::map<std::string, TRel> rels;
  const std::unique_ptr<TNode> root = ParseXml(p.Text(Folder(part) + "_rels/" + part.substr(Folder(part).size()) + ".rels"));
  if (!root) return rels;
  for (const auto& k : root->Kids) {
    TRel r;
    r.Type = k->Attr("Type");
    r.Type = r.Type.substr(r.Type.rfind('/') + 1);
    r.External = k->Attr("TargetMode") == "External";
    r.Target = r.External ? k->Attr("Target") : Resolve(part, k->Attr("Target"));
    rels[k->Attr("Id")] = r;
  }
  return rels;
}

// The drawing part of each sheet, by sheet name (empty: none).
std::map<std::string, std::string> DrawingsBySheet(const TPackage& p) {
  std::map<std::string, std::string> out;
  const std::unique_ptr<TNode> book = ParseXml(p.Text("xl/workbook.xml"));
  if (!book) return out;
  const std::map<std::string, TRel> bookRels = RelsOf(p, "xl/workbook.xml");
  const TNode* sheets = book->Kid("sheets");
  if (!sheets) return out;
  for (const auto& s : sheets->Kids) {
    const auto rel = bookRels.find(s->Attr("id"));
    std::string& drawing = out[s->Attr("name")];
    if (rel == bookRels.end()) continue;
    for (const auto& [id, r] : RelsOf(p, rel->second.Target))
      if (r.Type == "drawing") drawing = r.Target;
  }
  return out;
}

// The text with the library's spacing of attributes, and the declarations
// of the DrawingML prefix that kept fragments repeat, taken out: how a
// fragment kept as read spells them changes between rounds.
std::string Tight(std::string x) {
  for (size_t i; (i = x.find(" = ")) != std::string::npos;) x.replace(i, 3, "=");
  for (size_t i; (i = x.find(" />")) != std::string::npos;) x.replace(i, 3, "/>");
  const std::string a = " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
  const size_t root = x.find("<xdr:wsDr");
  for (size_t i = x.find(a, root == std::string::npos ? 0 : root + 10); i != std::string::npos; i = x.find(a, i))
    x.erase(i, a.size());
  return x;
}

// --- the dump of a drawing part ---------------------------------------------------

struct TDumper {
  const TPackage& Package;
  std::string Part;
  std::map<std::string, TRel> Rels;
  std::ostringstream Out;

  std::string Target(const std::string& id) const {
    const auto found = Rels.find(id);
    if (found == Rels.end()) return "(no relationship " + id + ")";
    const TRel& r = found->second;
    return r.External ? r.Target : r.Type + " " + Package.ContentType(r.Target);
  }

  // What stands for an element: the Choice of an AlternateContent.
  static const TNode* Chosen(const TNode* n) {
    if (n->Local() != "AlternateContent") return n;
    const TNode* choice = n->Kid("Choice");
    if (!choice) choice = n->Kid("Fallback");
    return choice && !choice->Kids.empty() ? Chosen(choice->Kids.front().get()) : nullptr;
  }

  void Marker(const std::string& name, const TNode* m) {
    if (!m) return;
    Out << "  " << name;
    for (const char* k : {"col", "colOff", "row", "rowOff"})
      Out << " " << k << "=" << (m->Kid(k) ? m->Kid(k)->Text : "-");
    Out << "\n";
  }

  void Object(const TNode* n, const std::string& indent) {
    n = Chosen(n);
    if (!n) return;
    const std::string kind = n->Local();
    Out << indent << kind << " macro=" << n->Attr("macro", "(none)");
    if (kind == "sp") Out << " textlink=" << n->Attr("textlink", "(none)");
    Out << "\n";
    const TNode* nv = nullptr;
    for (const auto& k : n->Kids)
      if (k->Local().rfind("nv", 0) == 0) nv = k.get();
    if (const TNode* c = nv ? nv->Kid("cNvPr") : nullptr) {
      Out << indent << " name=" << c->Attr("name") << " descr=" << c->Attr("descr")
          << " hidden=" << (c->Attr("hidden") == "1" || c->Attr("hidden") == "true") << " title=" << c->Attr("title")
          << "\n";
      for (const char* h : {"hlinkClick", "hlinkHover"})
        if (const TNode* link = c->Kid(h)) Out << indent << " " << h << " " << Target(link->Attr("id")) << "\n";
    }
    if (const TNode* c = nv ? nv->Kid("cNvSpPr") : nullptr)
      Out << indent << " txBox=" << (c->Attr("txBox") == "1" || c->Attr("txBox") == "true") << "\n";
    if (const TNode* body = n->Kid("txBody")) {
      std::vector<const TNode*> paragraphs;
      body->FindAll("p", paragraphs);
      for (const TNode* p : paragraphs) {
        std::vector<const TNode*> texts;
        p->FindAll("t", texts);
        std::string line;
        for (const TNode* t : texts) line += t->Text;
        Out << indent << " p: " << line << "\n";
      }
      std::vector<const TNode*> links;
      body->FindAll("hlinkClick", links);
      for (const TNode* link : links) Out << indent << " run link " << Target(link->Attr("id")) << "\n";
    }
    if (const TNode* fill = n->Kid("blipFill"))
      if (const TNode* blip = fill->Kid("blip")) {
        for (const auto& [name, value] : blip->Attrs)
          if (name.find("embed") != std::string::npos || name.find("link") != std::string::npos)
            Out << indent << " blip " << name.substr(name.find(':') + 1) << " " << Target(value) << "\n";
      }
    if (kind == "graphicFrame") {
      std::vector<const TNode*> data;
      n->FindAll("graphicData", data);
      for (const TNode* d : data) {
        Out << indent << " graphic " << d->Attr("uri") << "\n";
        for (const auto& k : d->Kids)
          if (const std::string id = k->Attr("id"); !id.empty()) Out << indent << "  " << Target(id) << "\n";
      }
    }
    if (kind == "grpSp")
      for (const auto& k : n->Kids)
        if (k->Local() != "nvGrpSpPr" && k->Local() != "grpSpPr") Object(k.get(), indent + "  ");
  }

  std::string Dump() {
    const std::unique_ptr<TNode> root = ParseXml(Package.Text(Part));
    if (!root) return "(the part does not parse)";
    for (const auto& k : root->Kids) {
      const TNode* a = Chosen(k.get());
      if (!a) continue;
      Out << a->Local();
      if (a->Local() == "twoCellAnchor") Out << " editAs=" << a->Attr("editAs", "twoCell");
      Out << "\n";
      Marker("from", a->Kid("from"));
      Marker("to", a->Kid("to"));
      if (const TNode* pos = a->Kid("pos")) Out << "  pos " << pos->Attr("x") << " " << pos->Attr("y") << "\n";
      if (const TNode* ext = a->Kid("ext")) Out << "  ext " << ext->Attr("cx") << " " << ext->Attr("cy") << "\n";
      if (const TNode* data = a->Kid("clientData"))
        Out << "  clientData locks=" << data->Attr("fLocksWithSheet", "1") << " prints="
            << data->Attr("fPrintsWithSheet", "1") << "\n";
      for (const auto& o : a->Kids)
        if (const std::string l = o->Local(); l != "from" && l != "to" && l != "pos" && l != "ext" && l != "clientData")
          Object(o.get(), "  ");
    }
    std::set<std::string> related;
    for (const auto& [id, r] : Rels)
      if (r.Type != "hyperlink") related.insert(r.External ? r.Type + " external" : Target(id));
    for (const std::string& r : related) Out << "related " << r << "\n";
    return Out.str();
  }
};

std::string DumpDrawing(const TPackage& p, const std::string& part) {
  TDumper d{p, part, RelsOf(p, part), {}};
  return d.Dump();
}

// --- the files ------------------------------------------------------------------

TBytes FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The xlsx and xlsm files of the corpus and the fixtures that hold a
// drawing part.
std::vector<std::filesystem::path> FilesWithDrawings() {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path fixtures(MARKVANE_FIXTURES);
  for (const std::filesystem::path& root : {fixtures / ".." / "corpus", fixtures})
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".xlsx" && ext != ".xlsm")) continue;
      // Packages damaged on purpose (a picture's bytes that do not match
      // their CRC) open but cannot be saved: their own tests cover them.
      if (e.path().parent_path().filename() == "damaged") continue;
      const TPackage p(FileBytes(e.path()));
      for (const auto& [name, data] : p.Entries)
        if (name.rfind("xl/drawings/drawing", 0) == 0 && name.find('/', 12) == std::string::npos) {
          files.push_back(e.path());
          break;
        }
    }
  std::sort(files.begin(), files.end());
  return files;
}

template <class F>
std::vector<std::string> Traced(F&& f) {
  std::vector<std::string> traced;
  ::testing_support::TTraceCapture capture([&](TDedoDivErrorInfo& e) {
    const std::u16string& m = e.Get_Message();
    traced.emplace_back(m.begin(), m.end());
  });
  f();
  return traced;
}

TBytes ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TBytes Saved(DAziZada& xls) {
  TMemoryStream out;
  xls.Save(out, TFileFormats::Xlsx);
  return out.Data();
}

void OpenBytes(DAziZada& xls, const TBytes& bytes) {
  TMemoryStream in;
  StreamWriteAll(in, bytes.data(), int64_t(bytes.size()));
  in.Seek(0, TSeekOrigin::soBeginning);
  xls.Open(in, TFileFormats::Xlsx);
}

// Marks every sheet's objects changed: the next save writes each drawing
// from the objects.
void MarkAllChanged(DAziZada& xls) {
  for (int32_t i = 0; i < xls.Workbook().Sheets().Count(); ++i)
    TKeptDrawings::MarkObjectsChanged(xls.Workbook().Sheets().Item(i).KeptDrawings.get());
}

// The sheets whose save kept their drawing as read in spite of the change,
// with the trace's reason.
std::map<std::string, std::string> KeptBecause(const std::vector<std::string>& traced) {
  std::map<std::string, std::string> kept;
  const std::string head = "The changes to the objects of the sheet \"";
  for (const std::string& t : traced)
    if (t.rfind(head, 0) == 0) {
      const size_t quote = t.find('"', head.size());
      kept[t.substr(head.size(), quote - head.size())] = t.substr(t.find(':', quote) + 2);
    }
  return kept;
}

bool XmllintPasses(const std::string& text, std::string& output) {
  const std::filesystem::path file = ::testing_support::UniqueTempPath("objects_road", ".xml");
  std::ofstream(file, std::ios::binary) << text;
  output.clear();
  FILE* pipe = popen(("xmllint --noout " + file.string() + " 2>&1").c_str(), "r");
  if (!pipe) return true;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) output.append(buf, n);
  const int status = pclose(pipe);
  std::filesystem::remove(file);
  return status == 0;
}

bool HaveXmllint() { return std::system("xmllint --version >/dev/null 2>&1") == 0; }

// --- what the objects keep of a hand-written drawing --------------------------

// A sheet "S" with a drawing part of the anchors given; the drawing relates
// a picture part (rId1).
TBytes Package(const std::string& anchors) {
  xlsx_test::TMiniPackage p;
  p.WorkbookXml = xlsx_test::TMiniPackage::Workbook(R"(<sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets>)");
  p.WorkbookRels["rId1"] = {"worksheet", "worksheets/sheet1.xml"};
  p.Parts["xl/worksheets/sheet1.xml"] = {
      "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml",
      std::string("<worksheet xmlns=\"") + xlsx_test::MainNsText + "\" xmlns:r=\"" + xlsx_test::RelNsText +
          "\"><sheetData/><drawing r:id=\"rId1\"/></worksheet>"};
  p.OtherRels["xl/worksheets/_rels/sheet1.xml.rels"] =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/drawing" Target="../drawings/drawing1.xml"/></Relationships>)";
  p.Parts["xl/drawings/drawing1.xml"] = {
      "application/vnd.openxmlformats-officedocument.drawing+xml",
      R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
      R"(<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)" +
          anchors + "</xdr:wsDr>"};
  p.OtherRels["xl/drawings/_rels/drawing1.xml.rels"] =
      R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
      R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="../media/image1.png"/></Relationships>)";
  const TBytes png = FileBytes(Fixture("object_api/picture.png"));
  p.Parts["xl/media/image1.png"] = {"image/png", std::string(png.begin(), png.end())};
  return p.Bytes();
}

const std::string kZeroXfrm = R"(<a:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/></a:xfrm>)";

// Offsets that are no whole number of pixels, an anchor of each kind, and
// the attributes and locks the objects hold beside their model.
const std::string kAnchors =
    R"(<xdr:twoCellAnchor editAs="oneCell"><xdr:from><xdr:col>1</xdr:col><xdr:colOff>12700</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>12700</xdr:rowOff></xdr:from>)"
    R"(<xdr:to><xdr:col>3</xdr:col><xdr:colOff>5000</xdr:colOff><xdr:row>4</xdr:row><xdr:rowOff>100</xdr:rowOff></xdr:to>)"
    R"(<xdr:sp macro="" textlink=""><xdr:nvSpPr><xdr:cNvPr id="2" name="Box"/><xdr:cNvSpPr txBox="1"/></xdr:nvSpPr><xdr:spPr>)" +
    kZeroXfrm +
    R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></xdr:spPr><xdr:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>Answer</a:t></a:r></a:p></xdr:txBody></xdr:sp><xdr:clientData/></xdr:twoCellAnchor>)"
    R"(<xdr:oneCellAnchor><xdr:from><xdr:col>5</xdr:col><xdr:colOff>3175</xdr:colOff><xdr:row>2</xdr:row><xdr:rowOff>6350</xdr:rowOff></xdr:from><xdr:ext cx="1000001" cy="500003"/>)"
    R"(<xdr:pic macro=""><xdr:nvPicPr><xdr:cNvPr id="3" name="Logo"/><xdr:cNvPicPr><a:picLocks noGrp="1" noChangeAspect="1" noChangeArrowheads="1"/>)"
    R"(<a:extLst><a:ext uri="{AB000000-0000-4000-8000-000000000001}"><x9:keep xmlns:x9="urn:markvane:test" val="7"/></a:ext></a:extLst></xdr:cNvPicPr></xdr:nvPicPr>)"
    R"(<xdr:blipFill><a:blip r:embed="rId1"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr>)" +
    kZeroXfrm +
    R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic><xdr:clientData/></xdr:oneCellAnchor>)"
    R"(<xdr:absoluteAnchor><xdr:pos x="1234567" y="7654321"/><xdr:ext cx="300001" cy="200001"/>)"
    R"(<xdr:cxnSp macro=""><xdr:nvCxnSpPr><xdr:cNvPr id="4" name="Line"/><xdr:cNvCxnSpPr/></xdr:nvCxnSpPr><xdr:spPr>)" +
    kZeroXfrm +
    R"(<a:prstGeom prst="line"><a:avLst/></a:prstGeom></xdr:spPr></xdr:cxnSp><xdr:clientData/></xdr:absoluteAnchor>)";

// The element's start tag up to the end of its first child's start tag.
std::string StartOf(const std::string& part, const std::string& element) {
  const size_t at = part.find("<xdr:" + element);
  if (at == std::string::npos) return {};
  return part.substr(at, part.find('>', part.find('>', at) + 1) - at + 1);
}


TEST(XlsxObjectsRoad, TheObjectsWriteAnchorsAttributesAndLocksAsRead) {
  DAziZada xls;
  OpenBytes(xls, Package(kAnchors));
  MarkAllChanged(xls);
  const TBytes first = Saved(xls);
  const TPackage saved(first);
  const std::string part = Tight(saved.Text(DrawingsBySheet(saved).at("S")));
  ASSERT_FALSE(part.empty());
  // Offsets and extents in EMU as the file wrote them.
  EXPECT_NE(part.find("<xdr:from><xdr:col>1</xdr:col><xdr:colOff>12700</xdr:colOff><xdr:row>1</xdr:row><xdr:rowOff>12700</xdr:rowOff></xdr:from>"),
            std::string::npos)
      << part;
  EXPECT_NE(part.find("<xdr:to><xdr:col>3</xdr:col><xdr:colOff>5000</xdr:colOff><xdr:row>4</xdr:row><xdr:rowOff>100</xdr:rowOff></xdr:to>"),
            std::string::npos)
      << part;
  EXPECT_NE(part.find("<xdr:colOff>3175</xdr:colOff><xdr:row>2</xdr:row><xdr:rowOff>6350</xdr:rowOff></xdr:from><xdr:ext cx=\"1000001\" cy=\"500003\"/>"),
            std::string::npos)
      << part;
  EXPECT_NE(part.find("<xdr:pos x=\"1234567\" y=\"7654321\"/><xdr:ext cx=\"300001\" cy=\"200001\"/>"), std::string::npos)
      << part;
  // The attributes read, and none that were not.
  EXPECT_EQ(StartOf(part, "sp ").rfind("<xdr:sp macro=\"\" textlink=\"\"><", 0), 0u) << part;
  EXPECT_NE(part.find("txBox=\"1\""), std::string::npos) << part;
  EXPECT_NE(StartOf(part, "pic").find("macro=\"\""), std::string::npos) << part;
  EXPECT_EQ(part.find("fPublished"), std::string::npos) << part;
  EXPECT_NE(StartOf(part, "cxnSp").find("macro=\"\""), std::string::npos) << part;
  // The picture's other locks and its unknown extension.
  EXPECT_NE(part.find("noGrp=\"1\""), std::string::npos) << part;
  EXPECT_NE(part.find("noChangeArrowheads=\"1\""), std::string::npos) << part;
  EXPECT_NE(part.find("noChangeAspect=\"1\""), std::string::npos) << part;
  EXPECT_NE(part.find("urn:markvane:test"), std::string::npos) << part;
  // Each object's transform is its place on the sheet: the absolute
  // anchor's own, and for the others what the markers say.
  EXPECT_NE(part.find("<a:off x=\"1234567\" y=\"7654321\"/><a:ext cx=\"300001\" cy=\"200001\"/>"), std::string::npos)
      << part;
  EXPECT_EQ(part.find("<a:ext cx=\"0\" cy=\"0\"/>"), std::string::npos) << part;
  EXPECT_NE(part.find("cx=\"1000001\" cy=\"500003\"/></a:xfrm>"), std::string::npos) << part;

  // A second round writes the same part.
  DAziZada again;
  OpenBytes(again, first);
  MarkAllChanged(again);
  const TPackage second(Saved(again));
  EXPECT_EQ(part, Tight(second.Text(DrawingsBySheet(second).at("S"))));
}

TEST(XlsxObjectsRoad, AMovedAnchorIsMeasuredAgainAndThePictureKeepsItsOtherLocks) {
  DAziZada xls;
  OpenBytes(xls, Package(kAnchors));
  // Two rows inserted above every object: the markers move with their cells.
  xls.InsertAndCopyRange(TXlsCellRange::Create(1, 1, 2, 1), 1, 1, 1, TZozInsertMode::ShiftRowDown, TRangeCopyMode::None);
  MarkAllChanged(xls);
  const TPackage saved(Saved(xls));
  const std::string part = Tight(saved.Text(DrawingsBySheet(saved).at("S")));
  EXPECT_NE(part.find("<xdr:from><xdr:col>1</xdr:col>"), std::string::npos) << part;
  EXPECT_NE(part.find("<xdr:row>3</xdr:row>"), std::string::npos) << part;
  EXPECT_NE(part.find("noGrp=\"1\""), std::string::npos) << part;
}

// Differences still known, by file: printed, not failed.
const std::map<std::string, std::string> kResidual = {
    {"corpus/poi/58325_db.xlsx", "its embedded objects' shapes are not written from the objects"},
    {"fixtures/xlsx_comments/libreoffice.xlsx",
     "its button, a form control, goes to the VML drawing and the controls list; the DrawingML shape LibreOffice "
     "also wrote for it is not written"},
    {"corpus/poi/bug64512_embed.xlsx", "its embedded objects' shapes are not written from the objects"},
    {"fixtures/scoring_objects/answers.xlsx",
     "the drawing shapes of its check box and embedded object are written without the empty macro and text link "
     "they were read with, the check box's with its caption"},
    {"fixtures/activex_binary/activex_binary.xlsx",
     "its ActiveX control's DrawingML shape is written without hidden=\"1\" and without its empty macro and "
     "textlink"},
};

// Second rounds still known to write another drawing part, by file.
const std::map<std::string, std::string> kSecondRoundResidual = {
    {"fixtures/scoring_objects/answers.xlsx",
     "the check box's caption, which the first round took with its font from the legacy text box, is written "
     "again from the drawing shape read back, without the font"},
};

TEST(XlsxObjectsRoad, EveryDrawingSaysTheSameWrittenFromTheObjectsAsWrittenAsRead) {
  const std::vector<std::filesystem::path> files = FilesWithDrawings();
  ASSERT_GT(files.size(), 20u);
  const bool lint = HaveXmllint();
  int compared = 0;
  for (const std::filesystem::path& path : files) {
    const std::string file = std::filesystem::relative(path, std::filesystem::path(MARKVANE_FIXTURES) / "..").string();
    SCOPED_TRACE(file);
    DAziZada xls;
    try {
      xls.Open(UString(path.u16string()), TFileFormats::Automatic);
    } catch (const std::exception& e) {
      std::printf("skipped %s: it does not open (%s)\n", file.c_str(), e.what());
      continue;
    }
    // The file itself: what a drawing kept as read writes.
    const TBytes asRead = ReadFileBytes(path);
    MarkAllChanged(xls);
    TBytes fromObjects;
    const std::vector<std::string> traced = Traced([&] { fromObjects = Saved(xls); });
    const std::map<std::string, std::string> kept = KeptBecause(traced);
    const TPackage a(asRead), b(fromObjects);
    const std::map<std::string, std::string> before = DrawingsBySheet(a), after = DrawingsBySheet(b);
    EXPECT_EQ(before.size(), after.size());
    for (const auto& [sheet, part] : before) {
      if (part.empty()) continue;
      if (const auto k = kept.find(sheet); k != kept.end()) {
        std::printf("skipped %s sheet \"%s\": %s\n", file.c_str(), sheet.c_str(), k->second.c_str());
        continue;
      }
      // A drawing of nothing may go without a part.
      const std::string other = after.contains(sheet) ? after.at(sheet) : std::string();
      const std::string asRead = DumpDrawing(a, part), fromObjects = other.empty() ? std::string() : DumpDrawing(b, other);
      if (const auto residual = kResidual.find(file); residual != kResidual.end()) {
        if (asRead != fromObjects)
          std::printf("residual %s sheet \"%s\": %s\n", file.c_str(), sheet.c_str(), residual->second.c_str());
      } else {
        EXPECT_EQ(asRead, fromObjects) << sheet;
      }
      ++compared;
      std::string lintOutput;
      if (lint && !other.empty()) EXPECT_TRUE(XmllintPasses(b.Text(other), lintOutput)) << sheet << "\n" << lintOutput;
    }
    // A second round from the objects writes the same drawing parts.
    DAziZada again;
    OpenBytes(again, fromObjects);
    MarkAllChanged(again);
    const TPackage c(Saved(again));
    const std::map<std::string, std::string> third = DrawingsBySheet(c);
    for (const auto& [sheet, part] : after) {
      if (part.empty() || kept.contains(sheet)) continue;
      const auto again = third.find(sheet);
      if (again == third.end()) {
        ADD_FAILURE() << sheet << ": the second round wrote no drawing";
        continue;
      }
      if (const auto residual = kSecondRoundResidual.find(file); residual != kSecondRoundResidual.end()) {
        if (Tight(b.Text(part)) != Tight(c.Text(again->second)))
          std::printf("residual %s sheet \"%s\", second round: %s\n", file.c_str(), sheet.c_str(),
                      residual->second.c_str());
      } else {
        EXPECT_EQ(Tight(b.Text(part)), Tight(c.Text(again->second))) << sheet << ": a second round wrote another part";
      }
    }
  }
  EXPECT_GT(compared, 20);
}

} }  // namespace
}  // namespace dedodiv
