#!/usr/bin/env python3
"""Writes the seed corpora of the shell_link and wav harnesses (small, valid files of each form)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CLSID = bytes([0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46])


def counted(text, unicode):
    if unicode:
        return struct.pack('<H', len(text)) + text.encode('utf-16-le')
    return struct.pack('<H', len(text)) + text.encode('cp1252')


def link(local=None, share=None, suffix='', items=None, workdir=None, args=None, unicode=False):
    flags = (0x01 if items is not None else 0) | (0x02 if (local or share) else 0)
    flags |= (0x10 if workdir is not None else 0) | (0x20 if args is not None else 0) | (0x80 if unicode else 0)
    out = struct.pack('<I', 0x4C) + CLSID + struct.pack('<I', flags)
    out += bytes(0x4C - len(out))
    if items is not None:
        body = b''.join(items) + b'\0\0'
        out += struct.pack('<H', len(body)) + body
    if local or share:
        tail = b''
        if local:
            volume = struct.pack('<IIII', 0x11, 3, 0x1234, 0x10) + b'\0'
            base_at = 0x1C + len(volume)
            tail = volume + local.encode('cp1252') + b'\0'
            offsets = (0x1C, base_at, 0)
            info_flags = 1
        else:
            name = share.encode('cp1252') + b'\0'
            tail = struct.pack('<IIIII', 0x14 + len(name), 0, 0x14, 0, 0) + name
            offsets = (0, 0, 0x1C)
            info_flags = 2
        suffix_at = 0x1C + len(tail)
        tail += suffix.encode('cp1252') + b'\0'
        out += struct.pack('<IIIIIII', 0x1C + len(tail), 0x1C, info_flags, *offsets, suffix_at) + tail
    if workdir is not None:
        out += counted(workdir, unicode)
    if args is not None:
        out += counted(args, unicode)
    return out


def item(type_, payload):
    body = bytes([type_]) + payload
    return struct.pack('<H', len(body) + 2) + body


def entry(type_, name):
    payload = b'\0' + struct.pack('<IIH', 1234, 0, 0x20) + name.encode('cp1252') + b'\0'
    if len(payload) % 2 == 0:
        payload += b'\0'
    return item(type_, payload)


def wav(channels, rate, bits, frames, extra=b''):
    align = channels * bits // 8
    fmt = struct.pack('<HHIIHH', 1, channels, rate, rate * align, align, bits)
    data = bytes((i * 37) & 0xFF for i in range(frames * align))
    body = b'WAVE' + extra + b'fmt ' + struct.pack('<I', len(fmt)) + fmt + b'data' + struct.pack('<I', len(data)) + data
    return b'RIFF' + struct.pack('<I', len(body)) + body


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


links = os.path.join(HERE, 'shell_link', 'corpus')
write(links, 'local.lnk', link(local='C:\\PROGRA~1\\ATLAS\\ATLAS.EXE', workdir='C:\\Atlas', args='/x "a b"'))
write(links, 'unicode.lnk', link(local='C:\\A\\B.EXE', workdir='C:\\Donn\u00e9es', args='-v', unicode=True))
write(links, 'share.lnk', link(share='\\\\SERVER\\SHARE', suffix='dir\\a.exe'))
write(links, 'items.lnk', link(items=[item(0x1F, b'\x50' + bytes(16)), item(0x2F, b'C:\\\0' + bytes(19)),
                                      entry(0x31, 'PROGRA~1'), entry(0x32, 'ATLAS.EXE')]))
write(links, 'entry.desktop', b'[Desktop Entry]\nType=Application\nExec="/opt/a b/prog" --x "y z" %U\nPath=/opt\n')

wavs = os.path.join(HERE, 'wav', 'corpus')
write(wavs, 'mono8.wav', wav(1, 11025, 8, 32))
write(wavs, 'stereo16.wav', wav(2, 22050, 16, 16))
write(wavs, 'list-chunk.wav', wav(1, 8000, 16, 8, extra=b'LIST' + struct.pack('<I', 3) + b'abc\0'))
