"""Reads the Windows resources and imports back from the built executable.

    /usr/bin/python3 check_resources.py EXECUTABLE ICON_FILE

Checks the icon group, the version block and the manifest value by value,
and that the program needs no DLL beyond the system's own. Debian's
python3-pefile is the PE reader; it is importable by Debian's python3 only.
"""

import struct
import sys
import unittest
import xml.etree.ElementTree as ElementTree

import pefile

EXECUTABLE, ICON_FILE = sys.argv[1], sys.argv[2]
ENGLISH_US = 1033
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
ICON_SIZES = [32, 16, 24, 48, 64, 256]
# DLLs every Windows installation has; nothing of the compiler's runtime.
SYSTEM_DLLS = {
    "advapi32.dll", "bcrypt.dll", "comctl32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll",
    "ole32.dll", "oleaut32.dll", "shcore.dll", "shell32.dll", "shlwapi.dll", "user32.dll",
}


def resources(pe):
    """{(type, id): [(language, bytes)]} of every resource."""
    found = {}
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for entry in kind.directory.entries:
            for language in entry.directory.entries:
                data = pe.get_data(language.data.struct.OffsetToData, language.data.struct.Size)
                found.setdefault((kind.id, entry.id), []).append((language.id, data))
    return found


def icon_file_images(path):
    with open(path, "rb") as file:
        data = file.read()
    _, _, count = struct.unpack_from("<HHH", data, 0)
    images = []
    for index in range(count):
        _, _, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * index)
        images.append(data[offset:offset + size])
    return images


class ExecutableResources(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pe = pefile.PE(EXECUTABLE)
        cls.resources = resources(cls.pe)

    def only(self, kind, identifier):
        entries = self.resources.get((kind, identifier), [])
        self.assertEqual([language for language, _ in entries], [ENGLISH_US], f"resource {kind}/{identifier}")
        return entries[0][1]

    def test_the_program_is_an_x64_gui_executable(self):
        self.assertEqual(self.pe.FILE_HEADER.Machine, pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"])
        self.assertEqual(self.pe.OPTIONAL_HEADER.Subsystem, pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"])

    def test_only_system_dlls_are_imported(self):
        imported = {entry.dll.decode().lower() for entry in self.pe.DIRECTORY_ENTRY_IMPORT}
        self.assertLessEqual(imported, SYSTEM_DLLS)
        self.assertFalse(hasattr(self.pe, "DIRECTORY_ENTRY_DELAY_IMPORT"))

    def test_nothing_but_the_icon_group_version_and_manifest(self):
        self.assertEqual(
            sorted(self.resources),
            sorted([(RT_ICON, n) for n in range(1, 7)] + [(RT_GROUP_ICON, 32512), (RT_VERSION, 1), (RT_MANIFEST, 1)]))

    def test_icon_group_holds_the_six_png_images_in_order(self):
        group = self.only(RT_GROUP_ICON, 32512)
        reserved, kind, count = struct.unpack_from("<HHH", group, 0)
        self.assertEqual((reserved, kind, count), (0, 1, 6))
        artwork = icon_file_images(ICON_FILE)
        for index, size in enumerate(ICON_SIZES):
            width, height, colours, _, planes, bits, byte_count, identifier = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * index)
            stored = size % 256  # a 256-pixel image is written as 0
            self.assertEqual((width, height, colours, planes, bits, identifier), (stored, stored, 0, 1, 32, index + 1))
            image = self.only(RT_ICON, index + 1)
            self.assertEqual(byte_count, len(image))
            self.assertEqual(image, artwork[index], f"icon {index + 1} is not the artwork's image")
            self.assertEqual(image[:8], b"\x89PNG\r\n\x1a\n")
            png_width, png_height, depth, colour_type = struct.unpack(">IIBB", image[16:26])
            self.assertEqual((png_width, png_height, depth, colour_type), (size, size, 8, 6), "8-bit RGBA PNG")

    def test_version_block(self):
        self.only(RT_VERSION, 1)
        fixed = self.pe.VS_FIXEDFILEINFO[0]
        self.assertEqual((fixed.FileVersionMS, fixed.FileVersionLS), (0x00010000, 0))
        self.assertEqual((fixed.ProductVersionMS, fixed.ProductVersionLS), (0x00010000, 0))
        self.assertEqual((fixed.FileFlagsMask, fixed.FileFlags), (0x3F, 0))
        self.assertEqual(fixed.FileOS, 0x40004)
        self.assertEqual((fixed.FileType, fixed.FileSubtype), (1, 0))
        tables, translations = [], []
        for info in self.pe.FileInfo[0]:
            for table in getattr(info, "StringTable", []):
                tables.append((table.LangID, table.entries))
            for var in getattr(info, "Var", []):
                translations.append(var.entry)
        self.assertEqual(tables, [(b"000004b0", {
            b"CompanyName": b"norvane",
            b"FileDescription": b"Quillet Dev",
            b"FileVersion": b"1.0.0",
            b"ProductName": b"Quillet Dev",
            b"ProductVersion": b"1.0.0",
        })])
        self.assertEqual(translations, [{b"Translation": "0x0000 0x04b0"}])

    def test_manifest_asks_for_common_controls_6_only(self):
        manifest = ElementTree.fromstring(self.only(RT_MANIFEST, 1))
        namespace = "{urn:schemas-microsoft-com:asm.v1}"
        self.assertEqual(manifest.tag, namespace + "assembly")
        self.assertEqual(manifest.get("manifestVersion"), "1.0")
        self.assertEqual([child.tag for child in manifest], [namespace + "dependency"])
        identities = manifest.findall(f"{namespace}dependency/{namespace}dependentAssembly/{namespace}assemblyIdentity")
        self.assertEqual(len(identities), 1)
        self.assertEqual(identities[0].attrib, {
            "type": "win32",
            "name": "Microsoft.Windows.Common-Controls",
            "version": "6.0.0.0",
            "processorArchitecture": "*",
            "publicKeyToken": "6595b64144ccf1df",
            "language": "*",
        })
        # No DPI awareness and no requested execution level.
        self.assertEqual(list(manifest.iter(namespace + "trustInfo")), [])
        self.assertEqual(list(manifest.iter(namespace + "application")), [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
