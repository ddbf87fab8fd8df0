# What the scripts that follow an xlsx package's relationships share: the
# package opened with its content types, the relationships of a part, a
# part's description (its content type and the SHA-256 of its canonical XML,
# Python's C14N 2.0, so the same XML written otherwise reads the same; a part
# the package lacks is "missing <part>"), and the relationship ids an
# extension list of the main namespace refers to.
import hashlib
import io
import posixpath
import xml.etree.ElementTree as ET
import zipfile

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
REL = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
TYPES = "{http://schemas.openxmlformats.org/package/2006/content-types}"


class Package:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.zip = zipfile.ZipFile(io.BytesIO(f.read()))
        self.names = set(self.zip.namelist())
        self.types = {}
        for item in ET.fromstring(self.zip.read("[Content_Types].xml")):
            if item.tag == TYPES + "Override":
                self.types[item.get("PartName").lstrip("/")] = item.get("ContentType")

    def xml(self, part):
        return ET.fromstring(self.zip.read(part))

    def rels(self, part):
        """(id, type, absolute target) of each relationship of the part, in document order."""
        folder, name = posixpath.split(part)
        path = posixpath.join(folder, "_rels", name + ".rels")
        out = []
        if path in self.names:
            for r in ET.fromstring(self.zip.read(path)):
                out.append((r.get("Id"), r.get("Type"), posixpath.normpath(posixpath.join(folder, r.get("Target")))))
        return out

    def describe(self, part):
        if part not in self.names:
            return "missing %s" % part
        canonical = ET.canonicalize(self.zip.read(part).decode("utf-8"), strip_text=True)
        return "%s %s" % (self.types.get(part, "-"), hashlib.sha256(canonical.encode("utf-8")).hexdigest()[:16])


def target_of(rels, rid):
    for i, _, target in rels:
        if i == rid:
            return target
    return None


def extension_refs(root, uri, list_tag, ref_tag):
    """The relationship ids of the ref_tag children of list_tag in the extensions of that uri."""
    out = []
    for ext in root.iter(MAIN + "ext"):
        if ext.get("uri", "").upper() == uri.upper():
            for lst in ext.iter(list_tag):
                out += [ref.get(REL + "id") for ref in lst if ref.tag == ref_tag]
    return out
