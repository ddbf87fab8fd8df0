# How the openpyxl peer scripts print a value: "-" for one the file leaves
# out, booleans as 1 and 0, whole floats without their fraction.


def v(x):
    if x is None:
        return "-"
    if isinstance(x, bool):
        return "1" if x else "0"
    if isinstance(x, float) and x == int(x):
        return str(int(x))
    return str(x)
