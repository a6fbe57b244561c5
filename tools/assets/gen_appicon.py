"""The game's own icon, for the desktop's menus and task bar: the sitting
cat rendered from its model, in front of a round backdrop.

Outputs (under OUTPUT/appicon/):
  vorn_<size>.png for every size in SIZES    32-bit with alpha
  vorn.svg                                   the largest render, wrapped

The scalable icon wraps the 512-pixel render as an embedded picture: the cat
is a textured model, not line art, so there is nothing to trace into paths,
and a desktop scaling it below 512 pixels loses nothing.
"""
import base64
import os
import struct
import sys
import zlib

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vornart as va  # noqa: E402
import gen_cat  # noqa: E402,F401  (keys this family's stamp on the cat)
import gen_menus  # noqa: E402  (the cat rig and its placing)

RENDER = 1536                     # a multiple of every size, box-filtered down to each
SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
BACKDROP = (62, 96, 150)          # the disc behind the cat, sRGB
BACKDROP_RIM = (236, 226, 200)
CAT = ("Bengal", "sit", 0.0, 0.0, 25, 0.0)   # breed, pose, x, y, turn, height (as the menus place it)
EYE, TARGET, ORTHO = (0.45, -1.6, 0.6), (0.02, 0.0, 0.34), 0.6


def write_png(path, rgba):
    """8-bit RGBA PNG, first row = top; no filter, zlib level 9."""
    h, w = rgba.shape[:2]
    rows = b"".join(b"\0" + rgba[y].tobytes() for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def disc(size):
    """The backdrop: a filled disc with a light rim, anti-aliased, as float RGBA."""
    centre = (size - 1) / 2.0
    y, x = np.mgrid[0:size, 0:size]
    r = np.hypot(x - centre, y - centre) / (size / 2.0)
    cover = np.clip((0.96 - r) * size / 2.0, 0, 1)
    rim = np.clip((r - 0.88) * size / 2.0, 0, 1)
    rgb = np.array(BACKDROP, np.float64) * (1 - rim[..., None]) + np.array(BACKDROP_RIM, np.float64) * rim[..., None]
    return np.concatenate([rgb, cover[..., None] * 255.0], axis=2)


def over(top, bottom):
    """Porter-Duff 'over' of two float RGBA pictures (0..255, straight alpha)."""
    ta, ba = top[..., 3:] / 255.0, bottom[..., 3:] / 255.0
    a = ta + ba * (1 - ta)
    rgb = (top[..., :3] * ta + bottom[..., :3] * ba * (1 - ta)) / np.maximum(a, 1e-6)
    return np.concatenate([rgb, a * 255.0], axis=2)


def shrink(rgba, size):
    """Box filter on premultiplied colour, so the transparent edge stays clean."""
    f = rgba.shape[0] // size
    a = rgba[..., 3:] / 255.0
    pre = np.concatenate([rgba[..., :3] * a, a], axis=2)
    pre = pre.reshape(size, f, size, f, 4).mean(axis=(1, 3))
    alpha = pre[..., 3:]
    rgb = pre[..., :3] / np.maximum(alpha, 1e-6)
    return (np.clip(np.concatenate([rgb, alpha * 255.0], axis=2), 0, 255) + 0.5).astype(np.uint8)


def main():
    out, sheet_dir = va.arguments()
    timer = va.Timer("appicon")
    scene = va.reset_scene()
    arm, body, coats, names = gen_menus.build_cats()
    arm.hide_render = body.hide_render = True
    gen_menus.place_cat(arm, body, coats, names, *CAT)
    va.setup_workbench(scene, RENDER, RENDER, transparent=True)
    va.camera_looking(scene, EYE, TARGET, ortho=ORTHO)
    timer.step("scene")
    os.makedirs(sheet_dir, exist_ok=True)
    tmp = os.path.join(sheet_dir, "tmp_appicon.png")
    cat = va.render_to_array(scene, tmp).astype(np.float64)
    if cat[..., 3].max() < 255 or cat[0, :, 3].max() > 0 or cat[:, 0, 3].max() > 0:
        raise va.ArtError("the cat is missing from the icon or touches its edge (alpha max %d, top %d, left %d)"
                          % (cat[..., 3].max(), cat[0, :, 3].max(), cat[:, 0, 3].max()))
    os.remove(tmp)
    timer.step("render")
    icon = over(cat, disc(RENDER))
    folder = os.path.join(out, "appicon")
    os.makedirs(folder, exist_ok=True)
    for size in SIZES:
        write_png(os.path.join(folder, "vorn_%d.png" % size), shrink(icon, size))
    with open(os.path.join(folder, "vorn_512.png"), "rb") as f:
        embedded = base64.b64encode(f.read()).decode("ascii")
    with open(os.path.join(folder, "vorn.svg"), "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"'
                ' width="512" height="512" viewBox="0 0 512 512">\n'
                '  <image width="512" height="512" xlink:href="data:image/png;base64,%s"/>\n</svg>\n' % embedded)
    sheet = va.Sheet(256, 256, 1)
    sheet.add(shrink(icon, 256))
    sheet.save(os.path.join(sheet_dir, "appicon.png"))
    timer.done()


if __name__ == "__main__":
    main()
