"""Reads the resources of a Windows program file (PE32 or PE32+)."""
import struct

RT_VERSION = 16
RT_MANIFEST = 24


class PeFile:
    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        pe = self._u32(0x3C)
        if self.data[pe:pe + 4] != b"PE\0\0":
            raise ValueError(f"{path}: not a PE file")
        sections, optional_size = struct.unpack_from("<H12xH", self.data, pe + 6)
        optional = pe + 24
        magic = self._u16(optional)
        directories = optional + (96 if magic == 0x10B else 112)
        self.resource_rva = self._u32(directories + 2 * 8)
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<IIII", self.data, table + 40 * i + 8)
            self.sections.append((rva, max(virtual_size, raw_size), raw_offset))

    def _u16(self, offset):
        return struct.unpack_from("<H", self.data, offset)[0]

    def _u32(self, offset):
        return struct.unpack_from("<I", self.data, offset)[0]

    def _offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f"address {rva:#x} is in no section")

    def _entries(self, directory):
        """(id or name, offset field) of a resource directory's entries."""
        named, ids = struct.unpack_from("<HH", self.data, directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", self.data, directory + 16 + 8 * i)
            if name & 0x80000000:
                at = self._offset(self.resource_rva) + (name & 0x7FFFFFFF)
                length = self._u16(at)
                name = self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            yield name, target

    def resources(self):
        """{(type, name): [data of each language]}; names are ints or strings."""
        found = {}
        for (type_id, name, _), data in self.resources_by_language().items():
            found.setdefault((type_id, name), []).append(data)
        return found

    def resources_by_language(self):
        """{(type, name, language): data}, in the file's order."""
        found = {}
        if not self.resource_rva:
            return found
        root = self._offset(self.resource_rva)
        for type_id, type_dir in self._entries(root):
            for name, name_dir in self._entries(root + (type_dir & 0x7FFFFFFF)):
                for language, entry in self._entries(root + (name_dir & 0x7FFFFFFF)):
                    rva, size = struct.unpack_from("<II", self.data, root + entry)
                    start = self._offset(rva)
                    found[(type_id, name, language)] = self.data[start:start + size]
        return found


def fixed_versions(version_resource):
    """(file version, product version) of a VS_VERSIONINFO block as 4-tuples."""
    signature = version_resource.find(struct.pack("<I", 0xFEEF04BD))
    if signature < 0:
        raise ValueError("no VS_FIXEDFILEINFO")
    fms, fls, pms, pls = struct.unpack_from("<IIII", version_resource, signature + 8)
    split = lambda ms, ls: (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
    return split(fms, fls), split(pms, pls)


def file_version_and_language(path):
    """The file version ("2.26.0.0") and the language id of the first version
    resource of a program file, as Windows Installer's File table holds them."""
    for (type_id, _, language), data in PeFile(path).resources_by_language().items():
        if type_id == RT_VERSION:
            return ".".join(str(part) for part in fixed_versions(data)[0]), language
    raise ValueError(f"{path}: no version resource")
