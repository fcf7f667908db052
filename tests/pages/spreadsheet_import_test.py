"""The console's CSV export opened in a real spreadsheet, LibreOffice Calc, as a user in a locale
whose list separator is ',' or ';' would open it: no cell becomes a formula, and split on ','
every field reads back whole, numbers as numbers. A file of the same payloads without the
export's guard is opened too and must give formulas, so that a spreadsheet that never makes one
cannot pass the test."""

import csv
import io
import os
import shutil
import subprocess
import tempfile
import unittest
import zipfile
import xml.etree.ElementTree as ElementTree

NODE = os.environ["RR_NODE"]
SOFFICE = os.environ["RR_SOFFICE"]
# Where the spreadsheet's profiles are kept between runs (a folder name to which each adds its own
# ending).
PROFILES = os.environ.get("RR_SOFFICE_PROFILES", os.path.join(tempfile.gettempdir(),
                                                              "rr-soffice-profile"))
HERE = os.path.dirname(os.path.abspath(__file__))

TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0"
TEXT = "urn:oasis:names:tc:opendocument:xmlns:text:1.0"
OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0"

# The payloads as a writer without the guard would have written them: quoted where ',' needs it.
UNGUARDED = '\ufeffseq,message\r\n1,"ok;=HYPERLINK(""http://x"");"\r\n2,"a;""=1+1"""\r\n'

NUMBER_COLUMNS = ("seq", "screen", "number", "timestamp", "level")


def cell_text(cell):
    """A cell's text as the spreadsheet holds it: paragraphs joined by line feeds."""
    paragraphs = []
    for paragraph in cell.iter(f"{{{TEXT}}}p"):
        parts = [paragraph.text or ""]
        for child in paragraph.iter():
            if child is paragraph:
                continue
            if child.tag == f"{{{TEXT}}}s":
                parts.append(" " * int(child.get(f"{{{TEXT}}}c", "1")))
            elif child.tag == f"{{{TEXT}}}tab":
                parts.append("\t")
            elif child.tag == f"{{{TEXT}}}line-break":
                parts.append("\n")
            parts.append(child.tail or "")
        paragraphs.append("".join(parts))
    return "\n".join(paragraphs)


def sheet_rows(ods_path):
    """The first sheet's rows: each cell as (text, value type, whether it holds a formula)."""
    with zipfile.ZipFile(ods_path) as ods:
        root = ElementTree.fromstring(ods.read("content.xml"))
    rows = []
    for row in root.iter(f"{{{TABLE}}}table-row"):
        cells = []
        for cell in row:
            if cell.tag != f"{{{TABLE}}}table-cell":
                continue
            repeated = int(cell.get(f"{{{TABLE}}}number-columns-repeated", "1"))
            entry = (cell_text(cell), cell.get(f"{{{OFFICE}}}value-type"),
                     cell.get(f"{{{TABLE}}}formula") is not None)
            cells.extend([entry] * repeated)
        while cells and cells[-1] == ("", None, False):
            cells.pop()
        rows.append(cells)
    return rows


class SpreadsheetImport(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="rr-spreadsheet-")
        cls.export = subprocess.run([NODE, os.path.join(HERE, "spreadsheet-payloads.mjs")],
                                    check=True, capture_output=True).stdout
        for name, content in (("export.csv", cls.export), ("unguarded.csv", UNGUARDED.encode())):
            with open(os.path.join(cls.folder, name), "wb") as file:
                file.write(content)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def convert(self, separator):
        """Starts the spreadsheet converting both files as it imports CSV split on `separator`
        (UTF-8, '"' quoting, from the first line) into a folder of its own. Each separator has a
        profile of its own, kept between runs (making one costs a start), so both run at once."""
        profile = f"{PROFILES}-{ord(separator)}"
        return subprocess.Popen([SOFFICE, f"-env:UserInstallation=file://{profile}",
                                 "--headless", "--norestore", "--nologo", "--nolockcheck",
                                 f"--infilter=CSV:{ord(separator)},34,76,1", "--convert-to", "ods",
                                 "--outdir", os.path.join(self.folder, f"sheets-{ord(separator)}"),
                                 os.path.join(self.folder, "export.csv"),
                                 os.path.join(self.folder, "unguarded.csv")],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                env={**os.environ, "SAL_USE_VCLPLUGIN": "svp"})

    def sheets(self, separator):
        """The rows of the export's sheet and of the unguarded file's."""
        out = os.path.join(self.folder, f"sheets-{ord(separator)}")
        return (sheet_rows(os.path.join(out, "export.ods")),
                sheet_rows(os.path.join(out, "unguarded.ods")))

    def test_no_cell_is_a_formula_at_either_separator(self):
        conversions = {separator: self.convert(separator) for separator in (";", ",")}
        for conversion in conversions.values():
            self.assertEqual(conversion.wait(timeout=150), 0)
        for separator in conversions:
            with self.subTest(separator=separator):
                export, unguarded = self.sheets(separator)
                self.assertEqual([cell for row in export for cell in row if cell[2]], [])
                if separator == ";":
                    self.assertTrue(any(cell[2] for row in unguarded for cell in row),
                                    "the unguarded payloads gave no formula")
                    continue
                # Split on ',', every field reads back whole: the cells hold what a CSV reader
                # reads (line breaks as the spreadsheet keeps them), and numbers stay numbers.
                fields = list(csv.reader(io.StringIO(self.export.decode("utf-8-sig"),
                                                     newline="")))
                header = fields[0]
                self.assertEqual(len(export), len(fields))
                for row, expected in zip(export, fields):
                    expected = [text.replace("\r\n", "\n").replace("\r", "\n")
                                for text in expected]
                    while expected and expected[-1] == "":
                        expected.pop()
                    self.assertEqual([text for text, _, _ in row], expected)
                for row in export[1:]:
                    for (text, kind, _), column in zip(row, header):
                        if column in NUMBER_COLUMNS and text:
                            self.assertEqual(kind, "float", (column, text))


if __name__ == "__main__":
    unittest.main()
