// A program on the linux runtime that calls an IFUNC, whose relocation needs
// its resolver called: the start-up cannot apply it, and must end the run by
// SIGABRT before main, reading nothing through the GOT it has not relocated.

namespace {

int answer() { return 0; }

} // namespace

// Used: ThinLTO's summary does not count the ifunc's use of its resolver,
// so it would drop the resolver and fail the link.
extern "C" __attribute__((used)) int (*pick())();
extern "C" int (*pick())() { return answer; }
extern "C" int chosen() __attribute__((ifunc("pick")));

int main() { return chosen(); }
