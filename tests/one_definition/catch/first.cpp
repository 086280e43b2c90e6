/* One of two files that define their own struct Steps at namespace scope, as the library's
 * point walks once did: what the one-definition check must catch. */
struct Steps {
    int* acc;
    void square() { *acc *= *acc; }
};

int firstWalk(int x)
{
    Steps s = {&x};
    s.square();
    return x;
}
