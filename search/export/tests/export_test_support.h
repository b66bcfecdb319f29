// What the export tests and the export benchmark share: the message database's English
// serial-letter statement, a run of an export in a child process whose files may not grow
// past a limit, so a part of the file cannot be written, and the temporary files of a folder.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace searchexport {

inline constexpr const char* kEnglishSerialLetterSql =
    "SELECT PERSON.PERSONID, ADDRESS.ADDRESSID, ADDRESS.COMPANYNAME Company, ADDRESS.ADDRESSLINE2 Addition, "
    "ANREDE.REFTEXT Salutation, TITLE.TITLETEXT Title, PERSON.FIRSTNAME First_Name, PERSON.SURNAME Name, "
    "PERSON.SALUTTEXT Letter_Salutation, ADDRESS.STREET Street, ADDRESS.ZIP_STREET ZIP, ADDRESS.CITY City, "
    "COUNTRYCODE.COUNTRY Country, PERSON.PHONE1 Phone, PERSON.FAX Fax, PERSON.EMAIL EMail "
    "FROM ADDRESS ADDRESS, PERSON PERSON "
    "LEFT JOIN COUNTRYCODE COUNTRYCODE ON COUNTRYCODE.CCODEID = ADDRESS.CCODEID "
    "LEFT JOIN ANREDE ANREDE ON ANREDE.REFID = PERSON.REFID "
    "LEFT JOIN TITLE TITLE ON TITLE.TITLEID = PERSON.TITLEID "
    "WHERE ADDRESS.ADDRESSID = PERSON.ADDRESSID";

// Runs `work` in a child process whose files may not grow past 2 MiB and returns its result
// (0 to 255); -1 when the child did not end normally.
inline int RunWithFileSizeLimit(const std::function<int()>& work)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t{2} << 20, rlim_t{2} << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(work());
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The names of the temporary files (".tmp") in `folder`, as a writer through a temporary file
// beside its target leaves them.
inline std::vector<std::string> TemporaryFilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".tmp")
            names.push_back(entry.path().filename().string());
    return names;
}

}  // namespace searchexport
