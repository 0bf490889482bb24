// A small program the hand-off tests start in the place of a release's executable. It writes
// what it was started with (argument count, its first argument, working folder, SSL_CERT_FILE)
// to the file VARNLO_PROBE_OUT names, whole or not at all, and exits 0.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* out = std::getenv("VARNLO_PROBE_OUT");
  if (out == nullptr) return 2;
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr) return 3;
  const char* cert = std::getenv("SSL_CERT_FILE");
  const std::string text = "argc=" + std::to_string(argc) + "\nargv0=" + argv[0] + "\ncwd=" + cwd +
                           "\ncert=" + (cert ? cert : "(unset)") + "\n";
  const std::string temp = std::string(out) + ".part";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (f == nullptr) return 4;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0 || !written) return 5;
  return std::rename(temp.c_str(), out) == 0 ? 0 : 6;
}
