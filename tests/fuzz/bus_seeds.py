#!/usr/bin/env python3
"""Keeps a few D-Bus messages of each kind from two dbus-monitor --pcap recordings (the
accessibility bus's and the session bus's) as seeds of the bus readers' fuzz targets.
   bus_seeds.py A11Y.pcap SESSION.pcap CORPUS-FOLDER"""
import collections
import hashlib
import os
import struct
import sys

METHOD_CALL, METHOD_RETURN, SIGNAL = 1, 2, 4
PATH, INTERFACE, MEMBER, REPLY_SERIAL, DESTINATION, SENDER, SIGNATURE = 1, 2, 3, 5, 6, 7, 8
# The replies the accessibility requests decode, and how many of each to keep.
REPLIES = {"GetChildren": 3, "GetState": 3, "GetInterfaces": 3, "GetAll": 3, "GetActions": 3,
           "GetExtents": 3, "GetText": 4, "Get": 2}


def messages(path):
    data = open(path, "rb").read()
    order = "<" if struct.unpack("<I", data[:4])[0] == 0xA1B2C3D4 else ">"
    at = 24
    while at + 16 <= len(data):
        length = struct.unpack(order + "IIII", data[at:at + 16])[2]
        yield data[at + 16:at + 16 + length]
        at += 16 + length


def fields(message):
    """The message's type, serial, header fields and body (after the header's padding)."""
    order = "<" if message[:1] == b"l" else ">"
    kind = message[1]
    serial, length = struct.unpack(order + "II", message[8:16])
    found = {}
    at, end = 16, 16 + length
    while True:
        at = (at + 7) & ~7
        if at >= end:
            break
        code, size = message[at], message[at + 1]
        signature = message[at + 2:at + 2 + size].decode()
        at += 3 + size
        if signature in ("s", "o"):
            at = (at + 3) & ~3
            count = struct.unpack(order + "I", message[at:at + 4])[0]
            found[code] = message[at + 4:at + 4 + count].decode("utf-8", "replace")
            at += 5 + count
        elif signature == "g":
            found[code] = message[at + 1:at + 1 + message[at]].decode()
            at += 2 + message[at]
        else:
            at = (at + 3) & ~3
            found[code] = struct.unpack(order + "I", message[at:at + 4])[0]
            at += 4
    return kind, serial, found, message[(end + 7) & ~7:]


def classified(path):
    """Each message with the interface and member of the call it answers, for replies."""
    calls = {}
    for message in messages(path):
        kind, serial, found, body = fields(message)
        if kind == METHOD_CALL:
            calls[(found.get(SENDER), serial)] = (found.get(INTERFACE), found.get(MEMBER))
        answered = calls.get((found.get(DESTINATION), found.get(REPLY_SERIAL)), (None, None))
        yield kind, found, answered, body, message


def main(a11y, session, corpus):
    kept = collections.defaultdict(dict)

    def keep(target, name, message):
        kept[target].setdefault(hashlib.sha1(message).hexdigest(), (name, message))

    counts = collections.Counter()
    for kind, found, (interface, member), body, message in classified(a11y):
        if kind == METHOD_RETURN and member == "GetItems":
            layout = "children" if "a(so)assusau" in found.get(SIGNATURE, "") else "indexed"
            keep("atspi_items_fuzz", "getitems-%s-%d-bytes" % (layout, len(message)), message)
        elif kind == METHOD_RETURN and member in REPLIES:
            # A property's replies, by the type inside the variant.
            key = member + ("-" + body[1:1 + body[0]].decode().strip("()") if member == "Get" else "")
            counts[key] += 1
            if counts[key] <= REPLIES[member] or (member != "Get" and counts[key] % 40 == 0 and counts[key] <= 200):
                keep("atspi_replies_fuzz", "%s-%d" % (key, counts[key]), message)
        elif kind == SIGNAL and found.get(INTERFACE, "").startswith("org.a11y.atspi."):
            key = found[INTERFACE].split(".")[-1] + "-" + found.get(MEMBER, "")
            counts[key] += 1
            if counts[key] <= 3 or counts[key] % 25 == 0:
                keep("atspi_cache_events_fuzz", "%s-%d" % (key, counts[key]), message)
    for kind, found, (interface, member), body, message in classified(session):
        if kind == METHOD_RETURN and interface == "org.freedesktop.Notifications":
            counts[member] += 1
            keep("notification_replies_fuzz", "%s-reply-%d" % (member, counts[member]), message)
        elif kind == SIGNAL and found.get(INTERFACE) == "org.freedesktop.Notifications":
            counts[found[MEMBER]] += 1
            keep("notification_replies_fuzz", "%s-%d" % (found[MEMBER], counts[found[MEMBER]]), message)
    for target, seeds in kept.items():
        os.makedirs(os.path.join(corpus, target), exist_ok=True)
        for name, message in seeds.values():
            with open(os.path.join(corpus, target, name), "wb") as seed:
                seed.write(message)
        print("%s: %d seeds" % (target, len(seeds)))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
