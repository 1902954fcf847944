#!/usr/bin/env python3
# Writes the brush record fixtures of this folder: one record per stored
# form (brush versions 0, 1, 3 and 14), built field by field from the
# record layout so that the reader is checked against bytes it did not
# write. Run from this folder; the expected values are in BrushObjectTest.
import struct
import zlib


def container(data):
    # Compressed container: id 0xFA41, flags 0, sizes and CRC-32s, raw deflate body.
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    body = c.compress(data) + c.flush()
    head = struct.pack('<HHIII', 0xFA41, 0, len(data), zlib.crc32(body) & 0xFFFFFFFF,
                       zlib.crc32(data) & 0xFFFFFFFF)
    return head + body


def grey_palette():
    return b''.join(struct.pack('<I', 0xFF000000 | g << 16 | g << 8 | g) for g in range(256))


def grey_block(width, rows):
    # In-memory form of an 8-bit image: 1,024-byte palette, rows padded to 4 bytes.
    stride = (width + 3) & ~3
    return grey_palette() + b''.join(bytes(r) + bytes(stride - width) for r in rows)


def tqcb(width, height, palette_count, block):
    packed = container(block)
    return struct.pack('<4siiii', b'TQcb', width, height, palette_count, len(packed)) + packed


def record(version, name, min_size, size, jitter, min_density, density, interval, size_pressure,
           density_pressure, build_up, soft_edge, soft_pos, angle, angle_jitter, rotate, texture_scale,
           tip_type, pattern_id, pattern, preview):
    n = name.encode('cp932')
    out = struct.pack('<i', len(n)) + n
    if version < 4:
        out += struct.pack('<ii', int(min_size), int(size))
    else:
        out += struct.pack('<ff', min_size, size)
    out += struct.pack('<iiii', jitter, min_density, density, interval)
    if version >= 1:
        out += struct.pack('<B', size_pressure)
    out += struct.pack('<BBB', density_pressure, build_up, soft_edge)
    out += struct.pack('<iii', soft_pos, angle, angle_jitter)
    if version >= 1:
        out += struct.pack('<Bi', rotate, texture_scale)
    out += struct.pack('<i', tip_type)
    if version >= 2:
        out += struct.pack('<I', pattern_id)
    for image in (pattern, preview):
        out += struct.pack('<B', 1 if image else 0) + (image or b'')
    return out


def main():
    # A 5 x 3 pattern whose darkest grey is 64.
    star_rows = [[255, 200, 64, 200, 255], [128, 64, 64, 64, 128], [255, 100, 255, 100, 255]]
    star_block = grey_block(5, star_rows)
    star = tqcb(5, 3, 256, star_block)
    print('v1 pattern CRC-32: 0x%08X' % (zlib.crc32(star_block) & 0xFFFFFFFF))

    tile = tqcb(2, 2, 256, grey_block(2, [[0, 255], [255, 0]]))
    preview32 = tqcb(3, 2, 0, struct.pack('<6I', 0xFF000000, 0xFFFFFFFF, 0xFF808080,
                                          0xFF404040, 0xFF202020, 0x00000000))
    tip = tqcb(4, 4, 256, grey_block(4, [[0, 50, 100, 150], [200, 250, 255, 0], [1, 2, 3, 4],
                                         [90, 91, 92, 93]]))
    preview_small = tqcb(2, 2, 0, struct.pack('<4I', 0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC))

    files = {
        'v0_round.brr': record(0, '円形8', 2, 8, 10, 20, 90, 25, None, 0, 1, 1, 40, -30, 0, None, None,
                               0, None, None, None),
        'v1_pattern.brr': record(1, '星', 0, 150, 5, 0, 80, 40, 1, 1, 0, 0, 0, 45, 90, 1, 0, 1, None,
                                 star, None),
        'v3_tile.brr': record(3, 'タイル', 4, 30, 0, 10, 100, 20, 0, 1, 1, 0, 0, 0, 0, 0, 60, 2,
                              0x12345678, tile, preview32),
        'v14_pattern.brr': record(14, 'パターン64.5', 12.5, 200.0, 100, 100, 1, 400, 1, 0, 1, 0, 100, 180,
                                  180, 1, -100, 1, 0xCAFEBABE, tip, preview_small),
    }
    for name, data in files.items():
        with open(name, 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
