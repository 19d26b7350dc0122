#pragma once

// The process locale for tests that must not depend on it.
namespace testsupport {

// The whole process under a Brazilian locale: the system's pt_BR.UTF-8 when it is installed (true), else an
// in-process equivalent (false): Qt's default locale pt_BR and a C++ global locale with decimal ",".
bool AplicaLocaleBrasileiro();
// Back to the C locale: C library, C++ global locale and Qt's default locale.
void AplicaLocaleC();

} // namespace testsupport
