// rur.form: fills pre-printed paper forms with the records of a data file.
#include "printforms/form_program.h"

int main(int argc, char** argv)
{
    return formprint::RunFormPrinter(argc, argv);
}
