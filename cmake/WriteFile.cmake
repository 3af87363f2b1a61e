# Writes TEXT into FILE exactly, without a newline (a bundle's PkgInfo is eight bytes).
file(WRITE "${FILE}" "${TEXT}")
