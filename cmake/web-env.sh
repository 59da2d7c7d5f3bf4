# Sourced by the web scripts: the environment Debian's emscripten needs on this machine.
#
# Emscripten's Python tools run under Debian's own python3 (another python3 on PATH, such as
# a pyenv one, lacks nothing Emscripten needs but is not the one it was packaged for).
export EMSDK_PYTHON=/usr/bin/python3
# emcc's JS optimiser loads acorn with require(): where Debian installs node modules must be
# on NODE_PATH whenever the node on PATH is not Debian's own.
if [[ -z "${BEADLINE_NODE_MODULES:-}" ]]; then
  acorn=$(dpkg -L node-acorn 2>/dev/null | grep -m1 '/acorn/package.json$' || true)
  BEADLINE_NODE_MODULES=${acorn:+$(dirname "$(dirname "$acorn")")}
  BEADLINE_NODE_MODULES=${BEADLINE_NODE_MODULES:-/usr/share/nodejs}
fi
export NODE_PATH="$BEADLINE_NODE_MODULES${NODE_PATH:+:$NODE_PATH}"
