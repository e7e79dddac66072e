"""The resources of Windows programs, read as Explorer reads them: from a compiled resource file
(.res) or from a PE program's resource section, down to the version record's tree."""

import struct

RT_ICON = 3
RT_GROUP_ICON = 14
RT_VERSION = 16
VS_FFI_SIGNATURE = 0xFEEF04BD
LANG_JAPANESE_UNICODE = (0x0411, 1200)


def align4(offset):
    return (offset + 3) & ~3


def read_utf16z(data, offset):
    """A zero-terminated UTF-16LE string at offset; returns it and the offset after the zero."""
    end = offset
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[offset:end].decode("utf-16-le"), end + 2


def read_name_or_id(data, offset):
    if struct.unpack_from("<H", data, offset)[0] == 0xFFFF:
        return struct.unpack_from("<H", data, offset + 2)[0], offset + 4
    return read_utf16z(data, offset)


def read_res(data):
    """The resources of a .res file as (type, name, language, bytes), skipping the empty
    entry that opens every 32-bit .res file."""
    resources = []
    offset = 0
    while offset < len(data):
        data_size, header_size = struct.unpack_from("<II", data, offset)
        rtype, after = read_name_or_id(data, offset + 8)
        name, after = read_name_or_id(data, after)
        after = align4(after)
        _data_version, _flags, language = struct.unpack_from("<IHH", data, after)
        start = offset + header_size
        if data_size or rtype != 0:
            resources.append((rtype, name, language, data[start:start + data_size]))
        offset = align4(start + data_size)
    return resources


def read_pe_resources(image):
    """The resources of a PE program as (type, name, language, bytes), from its resource
    directory: three levels (type, name, language) down to the data."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    sections_count = struct.unpack_from("<H", image, pe + 6)[0]
    optional_size = struct.unpack_from("<H", image, pe + 20)[0]
    sections = []
    for i in range(sections_count):
        at = pe + 24 + optional_size + 40 * i
        name = image[at:at + 8].rstrip(b"\0")
        virtual_size, rva, raw_size, raw_offset = struct.unpack_from("<IIII", image, at + 8)
        sections.append((name, rva, max(virtual_size, raw_size), raw_offset))
    rsrc = [s for s in sections if s[0] == b".rsrc"]
    if len(rsrc) != 1:
        raise AssertionError("the program has no resource section")
    _, base_rva, _, base = rsrc[0]

    def file_offset(rva):
        for _, start, size, raw in sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise AssertionError(f"RVA {rva:#x} is in no section")

    def entries(directory):
        named, ids = struct.unpack_from("<HH", image, base + directory + 12)
        for i in range(named + ids):
            name, target = struct.unpack_from("<II", image, base + directory + 16 + 8 * i)
            if name & 0x80000000:
                at = base + (name & 0x7FFFFFFF)
                length = struct.unpack_from("<H", image, at)[0]
                name = image[at + 2:at + 2 + 2 * length].decode("utf-16-le")
            yield name, target

    resources = []
    for rtype, names in entries(0):
        for name, languages in entries(names & 0x7FFFFFFF):
            for language, leaf in entries(languages & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", image, base + leaf)
                start = file_offset(rva)
                resources.append((rtype, name, language, image[start:start + size]))
    return resources


class VersionNode:
    """One block of a VS_VERSIONINFO tree: a key, a value and child blocks."""

    def __init__(self, data, offset):
        length, value_length, value_type = struct.unpack_from("<HHH", data, offset)
        self.key, after = read_utf16z(data, offset + 6)
        after = align4(after)
        if value_type == 1:  # text: the length counts UTF-16 units, the terminator included
            raw = data[after:after + 2 * value_length]
            self.value = raw.decode("utf-16-le").rstrip("\0")
            after += 2 * value_length
        else:
            self.value = data[after:after + value_length]
            after += value_length
        self.children = []
        after = align4(after)
        end = offset + length
        while after < end:
            child = VersionNode(data, after)
            self.children.append(child)
            after = align4(after + child.length)
        self.length = length

    def child(self, key):
        found = [c for c in self.children if c.key == key]
        if len(found) != 1:
            raise AssertionError(f"{self.key}: expected one block {key!r}, found {len(found)}")
        return found[0]
