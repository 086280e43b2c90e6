/* The other file of the pair (catch/first.cpp). */
struct Steps {
    long base;
    int* acc;
    void square() { *acc += (int)base; }
};

int secondWalk(int x)
{
    Steps s = {1, &x};
    s.square();
    return x;
}
