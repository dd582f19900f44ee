#!/usr/bin/env python3
"""Writes the library test fixtures: the golden default document (printed and as the data
file holds it) and the seed corpus of the load fuzz target. Run from any folder; the files
land beside this script. The file format is rebuilt here independently of the program:
text -> GB18030 -> every byte XOR 0x1D.

corpus/found-* are not made here: they are inputs libFuzzer found (each once broke a
check of tests/library/fuzz/LibraryLoadFuzzTarget.cpp) and are kept as they were found."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
KEY = 0x1D

DEFAULT_TEXT = (
    '<?xml version="1.0" encoding="gb2312" standalone="no" ?>\n'
    '<root>\n'
    '    <bakVolume value="100" />\n'
    '    <bakMedia folder="" id="" />\n'
    '    <folder name="默认列表" />\n'
    '</root>\n'
)


def scramble(data: bytes) -> bytes:
    return bytes(b ^ KEY for b in data)


def data_file(text: str) -> bytes:
    return scramble(text.encode('gb18030'))


def library(songs, volume='100', last_id='', extra_folders=''):
    lines = ['<?xml version="1.0" encoding="gb2312" standalone="no" ?>', '<root>',
             f'    <bakVolume value="{volume}" />',
             f'    <bakMedia folder="默认列表" id="{last_id}" />']
    if songs:
        lines.append('    <folder name="默认列表">')
        for sid, name, url in songs:
            lines.append(f'        <media id="{sid}" name="{name}" url="{url}" />')
        lines.append('    </folder>')
    else:
        lines.append('    <folder name="默认列表" />')
    if extra_folders:
        lines.append(extra_folders)
    lines.append('</root>')
    return '\n'.join(lines) + '\n'


SONGS = [
    ('0F8A2C3E-1B2D-4E5F-8A9B-0C1D2E3F4A5B', '三体 第一部 第001集', '/home/用户/有声书/三体 第一部 第001集.mp3'),
    ('1A2B3C4D-5E6F-4A8B-9C0D-1E2F3A4B5C6D', '평범한 이야기 🎧', 'https://example.invalid/a?b=1&amp;c=2'),
    ('web-id-42', 'quote &quot;and&apos; tab&#x09;', 'C:\\old\\path.mp3'),
]


def write(name: str, data: bytes):
    path = os.path.join(HERE, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


def main():
    write('default.xml', DEFAULT_TEXT.encode('utf-8'))
    write('default.dll', data_file(DEFAULT_TEXT))

    full = library(SONGS, volume='42abc', last_id=SONGS[0][0],
                   extra_folders='    <FOLDER Name="Second">\n        <media id="x" name="y" url="z" />\n    </FOLDER>')
    corpus = {
        'default': data_file(DEFAULT_TEXT),
        'songs': data_file(full),
        'crlf': data_file(full.replace('\n', '\r\n')),
        'lone-cr': data_file(full.replace('\n', '\r')),
        'cut-short': data_file(full)[: len(data_file(full)) // 2],
        'zero-byte': data_file(full)[:200] + bytes([KEY]) + data_file(full)[200:],
        'foreign-key': bytes(b ^ 0x5A for b in full.encode('gb18030')),
        'no-root': data_file('<?xml version="1.0" ?>\n<!-- nothing -->\n'),
        'trailing-junk': data_file(DEFAULT_TEXT + 'junk>'),
        'bad-gb18030': scramble(b'<root><folder name="\x81\x20\xff"><media id="1" /></folder></root>'),
        'entities': data_file('<root><bakVolume value="&#x31;&#x30;" /><folder name="&#x1F600;&#xD800;&#x0;x">'
                              '<media id="&amp;" name="&lt;&gt;" url="&#65;" /></folder></root>'),
        'mixed-content': data_file('<root>text<folder name="a">t<media id="1"/>u<!-- c --><![CDATA[d]]></folder>'
                                   '<?pi x?><!DOCTYPE x></root>'),
        'no-bak': data_file('<root><folder name="x" /></root>'),
        'volumes': data_file('<root><bakVolume value="-5" /><bakVolume value="150" /><bakMedia /></root>'),
        'deep': data_file('<root>' + '<folder name="d">' * 200 + '</folder>' * 200 + '</root>'),
    }
    for name, data in corpus.items():
        write(os.path.join('corpus', name), data)


if __name__ == '__main__':
    main()
