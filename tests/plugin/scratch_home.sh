# Sourced by the end-to-end scripts: what each needs before it starts the app.

# need_tools TOOL...: skips the test (exit 77) when a tool it drives is not installed.
need_tools() {
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "skipped: $tool is not installed"
      exit 77
    fi
  done
}

# scratch_home NAME: makes a fresh home in the test's scratch folder, sets $home to it and points
# HOME, Q51_HOME and the XDG folders into it, so nothing touches the user's own files.
scratch_home() {
  scratch="${Q51_TEST_TMP:-/tmp}"
  mkdir -p "$scratch"
  home="$(mktemp -d "$scratch/$1-XXXXXX")"
  export HOME="$home" Q51_HOME="$home/q51" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
}

# The scripts' inner shells wait for the app's windows through this one poll.
Q51_VISIBLE_WINDOW="$(cd "$(dirname "$0")" && pwd)/visible_window.sh"
export Q51_VISIBLE_WINDOW
