# Reads an xlsx package and prints, sorted, one line per part under xl/media/ and xl/embeddings/:
#   "<sha256 of its bytes> <content type the package gives it> <format python3-pil decodes it as, or ->"
# Part names are left out: our copies name parts anew.
import hashlib
import io
import re
import sys
import warnings
import zipfile

from PIL import Image

warnings.simplefilter("ignore")
package = zipfile.ZipFile(sys.argv[1])
types = package.read("[Content_Types].xml").decode()
defaults = {e.lower(): t for e, t in re.findall(r'<Default Extension="([^"]+)" ContentType="([^"]+)"', types)}
overrides = dict(re.findall(r'<Override PartName="([^"]+)" ContentType="([^"]+)"', types))
lines = []
for name in package.namelist():
    if not name.startswith(("xl/media/", "xl/embeddings/")):
        continue
    data = package.read(name)
    ctype = overrides.get("/" + name) or defaults.get(name.rsplit(".", 1)[-1].lower(), "-")
    try:
        with Image.open(io.BytesIO(data)) as image:
            image.load()
            form = image.format
    except Exception:
        form = "-"
    lines.append("%s %s %s" % (hashlib.sha256(data).hexdigest(), ctype, form))
print("\n".join(sorted(lines)))
