"""The built bundle as hosts find it: a folder holding only a link to it, listed in LV2_PATH
before the installed LV2 vocabularies (which give hosts the class labels and units)."""

import os


def search_path_with_bundle(bundle, work):
    """Links the bundle into WORK/lv2 and returns the LV2_PATH value that finds it."""
    folder = os.path.join(work, "lv2")
    os.makedirs(folder, exist_ok=True)
    bundle = os.path.abspath(bundle.rstrip("/"))
    os.symlink(bundle, os.path.join(folder, os.path.basename(bundle)))
    return folder + ":/usr/lib/lv2"
