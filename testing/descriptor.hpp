// SPDX-License-Identifier: MIT
#ifndef TESTING_DESCRIPTOR_HPP
#define TESTING_DESCRIPTOR_HPP

#include <utility>

// The descriptors the harness opens, each closed by its owner, so that nothing
// stays open when a later step of a fixture fails. Each is opened
// close-on-exec: a started program holds only the standard descriptors it is
// given.
namespace dialogue_testing {

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int number) : number_(number) {}
  Descriptor(Descriptor&& other) noexcept : number_(std::exchange(other.number_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      close();
      number_ = std::exchange(other.number_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { close(); }

  int get() const { return number_; }  // -1 for none
  explicit operator bool() const { return number_ >= 0; }
  void close();

 private:
  int number_ = -1;
};

struct Pipe {
  Descriptor read_end;
  Descriptor write_end;
};

// A new pipe, or, when the system refuses one, none and a failed test.
Pipe open_pipe();

// `path` opened with `flags`, or, when it cannot be, none and a failed test.
Descriptor open_file(const char* path, int flags);

// Another descriptor of the same open file, sharing its flags.
Descriptor duplicate(const Descriptor& descriptor);

void make_non_blocking(const Descriptor& descriptor);
bool is_non_blocking(const Descriptor& descriptor);

}  // namespace dialogue_testing

#endif
